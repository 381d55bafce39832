// A body that ends where an expression is needed is reported at the
// invocation.
// error: unexpected end of input, expected expression @ 8:37-8:61
// error: unexpected end of input, expected expression @ 9:42-9:76
// error: unexpected end of input, expected expression @ 10:37-10:65
// error: unexpected end of input, expected expression @ 11:37-11:61

static NO_VALUE: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => };
static LAST_NO_VALUE: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 1, 2u8 => };
static OPEN_SUM: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 1 + };
static SET_OPEN_KEY: zuk::Set<u8> = zuk::zuk_set! { 1u8, - };
