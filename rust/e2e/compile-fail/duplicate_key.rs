// Keys are compared by value, so every spelling of one constant is a
// duplicate; the error spans the later key. Only the first duplicate of a
// body is reported.
// error: duplicate key @ 24:58-24:61
// error: duplicate key @ 25:80-25:85
// error: duplicate key @ 26:63-26:69
// error: duplicate key @ 27:63-27:69
// error: duplicate key @ 28:59-28:65
// error: duplicate key @ 29:61-29:64
// error: duplicate key @ 30:51-30:55
// error: duplicate key @ 31:54-31:58
// error: duplicate key @ 32:64-32:68
// error: duplicate key @ 33:55-33:60
// error: duplicate key @ 34:61-34:66
// error: duplicate key @ 35:61-35:66
// error: duplicate key @ 36:62-36:69
// error: duplicate key @ 37:67-37:70
// error: duplicate key @ 38:61-39:7
// error: duplicate key @ 40:71-40:81
// error: duplicate key @ 41:54-41:58
// error: duplicate key @ 42:61-42:65
// error: duplicate key @ 45:5-45:50

static CHARS: zuk::Set<char> = zuk::zuk_set! { 'a', 'b', 'a' };
static ARRAY_AND_BYTES: zuk::Map<[u8; 2], u8> = zuk::zuk_map! { [97, 98] => 1, b"ab" => 2 };
static MIN_I8: zuk::Map<i8, u8> = zuk::zuk_map! { 128i8 => 1, -128i8 => 2 };
static ESCAPE: zuk::Map<&str, u8> = zuk::zuk_map! { "A" => 1, "\x41" => 2 };
static RAW: zuk::Set<&str> = zuk::zuk_set! { "a\\b", "x", r"a\b" };
static RAW_HASHES: zuk::Set<&str> = zuk::zuk_set! { r#"q"#, "q" };
static BYTE: zuk::Set<u8> = zuk::zuk_set! { b'a', 97u8 };
static RADIX: zuk::Set<u8> = zuk::zuk_set! { 0x10u8, 16u8 };
static FIRST_ONLY: zuk::Set<u16> = zuk::zuk_set! { 1u16, 2u16, 1u16, 2u16 };
static WRAPPED: zuk::Set<i8> = zuk::zuk_set! { -56i8, 200i8 };
static DOUBLE_NEGATION: zuk::Set<i8> = zuk::zuk_set! { 5i8, --5i8 };
static NEGATIVE_ZERO: zuk::Set<i32> = zuk::zuk_set! { 0i32, -0i32 };
static SEPARATORS: zuk::Set<u32> = zuk::zuk_set! { 1_000u32, 1000u32 };
static UNICODE_ESCAPE: zuk::Set<char> = zuk::zuk_set! { '\u{e9}', 'é', '\u{00e9}' };
static CONTINUATION: zuk::Set<&str> = zuk::zuk_set! { "ab", "a\
    b" };
static BYTE_ARRAYS: zuk::Set<[u8; 2]> = zuk::zuk_set! { [0x61, 0x62], [97u8, 98] };
static EMPTY: zuk::Set<&[u8]> = zuk::zuk_set! { b"", br"" };
static BOOLS: zuk::Set<bool> = zuk::zuk_set! { true, false, true };
static U128_MAX: zuk::Set<u128> = zuk::zuk_set! {
    340282366920938463463374607431768211455u128,
    0xffff_ffff_ffff_ffff_ffff_ffff_ffff_ffffu128,
};
