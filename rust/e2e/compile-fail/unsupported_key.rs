// Key forms that are not constants the macro can evaluate; the error spans
// the whole key expression, from its first token to its last.
// error: unsupported key expression @ 27:55-27:56
// error: unsupported key expression @ 28:58-28:63
// error: unsupported key expression @ 29:59-29:68
// error: unsupported key expression @ 30:51-30:57
// error: unsupported key expression @ 31:61-31:65
// error: unsupported key expression @ 32:61-32:67
// error: unsupported key expression @ 33:49-33:55
// error: unsupported key expression @ 34:49-34:55
// error: unsupported key expression @ 35:58-35:61
// error: unsupported key expression @ 36:56-36:60
// error: unsupported key expression @ 37:51-37:56
// error: unsupported key expression @ 38:51-38:56
// error: unsupported key expression @ 39:50-39:54
// error: unsupported key expression @ 41:45-41:46
// error: unsupported key expression @ 42:45-42:55
// error: unsupported key expression @ 43:45-43:49
// error: unsupported key expression @ 44:51-44:57
// error: unsupported key expression @ 45:48-45:58
// error: unsupported key expression @ 46:46-46:53
// error: unsupported key expression @ 47:48-47:65
// error: unsupported key expression @ 48:52-48:62
// error: unsupported key expression @ 49:50-49:56
// error: unsupported key expression @ 50:51-50:56

static UNSUFFIXED: zuk::Map<u8, u8> = zuk::zuk_map! { 1 => 10 };
static PARENTHESISED: zuk::Map<u8, u8> = zuk::zuk_map! { (1u8) => 10 };
static SUM: zuk::Map<u8, u8> = zuk::zuk_map! { 2u8 => 20, 1u8 + 2u8 => 10 };
static FLOAT: zuk::Map<f64, u8> = zuk::zuk_map! { 1.5f64 => 10 };
static UNSIGNED_NEGATED: zuk::Map<u8, u8> = zuk::zuk_map! { -1u8 => 10 };
static WIDE_ARRAY: zuk::Map<[u16; 1], u8> = zuk::zuk_map! { [1u16] => 10 };
static USIZE: zuk::Set<usize> = zuk::zuk_set! { 1usize };
static ISIZE: zuk::Set<isize> = zuk::zuk_set! { 1isize };
static UNSUFFIXED_FLOAT: zuk::Set<f32> = zuk::zuk_set! { 1.0 };
static NEG_CHAR: zuk::Set<char> = zuk::zuk_set! { 'a', -'a' };
static NOT_TRUE: zuk::Set<bool> = zuk::zuk_set! { !true };
static NEG_TRUE: zuk::Set<bool> = zuk::zuk_set! { -true };
static NEG_STR: zuk::Set<&str> = zuk::zuk_set! { -"a" };
const K: u8 = 1;
static PATH: zuk::Set<u8> = zuk::zuk_set! { K };
static CAST: zuk::Set<u8> = zuk::zuk_set! { 1u16 as u8 };
static REF: zuk::Set<&u8> = zuk::zuk_set! { &1u8 };
static DEREF: zuk::Set<[u8; 2]> = zuk::zuk_set! { *b"xy" };
static CALL: zuk::Set<usize> = zuk::zuk_set! { "ab".len() };
static BLOCK: zuk::Set<u8> = zuk::zuk_set! { { 1u8 } };
static MACRO: zuk::Set<&str> = zuk::zuk_set! { concat!("a", "b") };
static TUPLE: zuk::Set<(u8, u8)> = zuk::zuk_set! { (1u8, 2u8) };
static NEG_PAREN: zuk::Set<i8> = zuk::zuk_set! { -(1i8) };
static DOUBLE_NOT: zuk::Set<i8> = zuk::zuk_set! { --1u8 };
