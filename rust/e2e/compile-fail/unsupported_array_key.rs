// Array keys: every element must be an integer literal, unsuffixed or u8.
// The first rejected element makes the whole array unsupported, even when
// a later element would overflow.
// error: unsupported key expression @ 15:55-15:59
// error: unsupported key expression @ 16:58-16:64
// error: unsupported key expression @ 17:59-17:64
// error: unsupported key expression @ 18:52-18:57
// error: unsupported key expression @ 19:67-19:78
// error: unsupported key expression @ 20:52-20:58
// error: unsupported key expression @ 21:52-21:57
// error: unsupported key expression @ 22:57-22:62
// error: unsupported key expression @ 23:52-23:57
// error: unsupported key expression @ 24:59-24:73

static NEGATIVE: zuk::Set<[i32; 1]> = zuk::zuk_set! { [-1] };
static BYTE_LITERAL: zuk::Set<[u8; 1]> = zuk::zuk_set! { [b'a'] };
static PARENTHESISED: zuk::Set<[u8; 1]> = zuk::zuk_set! { [(1)] };
static CHAR: zuk::Set<[char; 1]> = zuk::zuk_set! { ['a'] };
static WIDE_BEFORE_OVERFLOW: zuk::Set<[u16; 2]> = zuk::zuk_set! { [1u16, 256] };
static REPEAT: zuk::Set<[u8; 2]> = zuk::zuk_set! { [0; 2] };
static SIGNED: zuk::Set<[i8; 1]> = zuk::zuk_set! { [1i8] };
static NESTED: zuk::Set<[[u8; 1]; 1]> = zuk::zuk_set! { [[1]] };
static FLOAT: zuk::Set<[f64; 1]> = zuk::zuk_set! { [1.0] };
static LATE_WIDE: zuk::Map<[u8; 3], u8> = zuk::zuk_map! { [1, 2u8, 3u16] => 1 };
