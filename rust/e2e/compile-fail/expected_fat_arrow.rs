// A map key must be followed by `=>`: the error is at the token found there,
// or at the whole invocation when the body ends after the key. A spaced
// `= >` is no arrow: the key parses as an assignment lacking its right side.
// error: expected `=>` @ 12:56-12:58
// error: expected `=>` @ 13:37-13:58
// error: expected `=>` @ 14:42-14:73
// error: expected expression @ 15:57-15:58
// error: expected `=>` @ 16:58-16:59
// error: expected `=>` @ 17:54-17:55
// error: expected `=>` @ 18:59-18:60

static MISSING: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 10 };
static KEY_ONLY: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 };
static LAST_KEY_ONLY: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 1, 2u8 };
static SPACED: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 = > 10 };
static SET_SYNTAX: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8, 2u8 };
static COLON: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 : 10 };
static THIN_ARROW: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 -> 10 };
