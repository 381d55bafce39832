// A map key must be followed by `=>`: the error is at the token found there,
// or at the whole invocation when the body ends after the key. A spaced
// `= >` is no arrow: the key parses as an assignment lacking its right side.
// Older rustc gives each punctuation token of `=>` or `->` the span of the
// whole operator; such an error has two accepted positions.
// error: expected `=>` @ 14:56-14:58
// error: expected `=>` @ 15:37-15:58
// error: expected `=>` @ 16:42-16:73
// error: expected expression @ 17:57-17:58
// error: expected `=>` @ 18:58-18:59
// error: expected `=>` @ 19:54-19:55
// error: expected `=>` @ 20:59-20:60 | 20:59-20:61

static MISSING: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 10 };
static KEY_ONLY: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 };
static LAST_KEY_ONLY: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 1, 2u8 };
static SPACED: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 = > 10 };
static SET_SYNTAX: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8, 2u8 };
static COLON: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 : 10 };
static THIN_ARROW: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 -> 10 };
