// Where an item or a value must start, a token that cannot begin an
// expression is reported.
// Older rustc gives each punctuation token of `=>` or `->` the span of the
// whole operator; such an error has two accepted positions.
// error: expected expression @ 12:65-12:66
// error: expected expression @ 13:55-13:56
// error: expected expression @ 14:55-14:56
// error: expected expression @ 15:59-15:60
// error: expected expression @ 16:51-16:52 | 16:51-16:53
// error: expected expression @ 17:60-17:61

static TWO_COMMAS: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 10,, };
static ONLY_COMMA: zuk::Map<u8, u8> = zuk::zuk_map! { , };
static SET_ONLY_COMMA: zuk::Set<u8> = zuk::zuk_set! { , };
static SET_TWO_COMMAS: zuk::Set<u8> = zuk::zuk_set! { 1u8,, 2u8 };
static NO_KEY: zuk::Map<u8, u8> = zuk::zuk_map! { => 10 };
static NO_VALUE: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => , 2u8 => 3 };
