// Where an item or a value must start, a token that cannot begin an
// expression is reported.
// error: expected expression @ 10:65-10:66
// error: expected expression @ 11:55-11:56
// error: expected expression @ 12:55-12:56
// error: expected expression @ 13:59-13:60
// error: expected expression @ 14:51-14:52
// error: expected expression @ 15:60-15:61

static TWO_COMMAS: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 10,, };
static ONLY_COMMA: zuk::Map<u8, u8> = zuk::zuk_map! { , };
static SET_ONLY_COMMA: zuk::Set<u8> = zuk::zuk_set! { , };
static SET_TWO_COMMAS: zuk::Set<u8> = zuk::zuk_set! { 1u8,, 2u8 };
static NO_KEY: zuk::Map<u8, u8> = zuk::zuk_map! { => 10 };
static NO_VALUE: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => , 2u8 => 3 };
