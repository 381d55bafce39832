// Keys of different types whose encodings are the same bytes can never be
// placed apart by any hash key. The error spans the later key and names both
// as written.
// error: key `97u32` is hashed as the same bytes as key `'a'`, so no table can tell them apart; use one key type for the whole table @ 15:55-15:60
// error: key `b"a"` is hashed as the same bytes as key `"a"`, so no table can tell them apart; use one key type for the whole table @ 16:58-16:62
// error: key `1u8` is hashed as the same bytes as key `true`, so no table can tell them apart; use one key type for the whole table @ 17:54-17:57
// error: key `false` is hashed as the same bytes as key `0i8`, so no table can tell them apart; use one key type for the whole table @ 18:53-18:58
// error: key `255u8` is hashed as the same bytes as key `-1i8`, so no table can tell them apart; use one key type for the whole table @ 19:62-19:67
// error: key `340282366920938463463374607431768211455u128` is hashed as the same bytes as key `-1i128`, so no table can tell them apart; use one key type for the whole table @ 20:62-20:105
// error: key `[97, 98]` is hashed as the same bytes as key `"ab"`, so no table can tell them apart; use one key type for the whole table @ 21:78-21:86
// error: key `120i32` is hashed as the same bytes as key `'x'`, so no table can tell them apart; use one key type for the whole table @ 22:61-22:67
// error: key `b""` is hashed as the same bytes as key `""`, so no table can tell them apart; use one key type for the whole table @ 23:52-23:55
// error: key `b'z'` is hashed as the same bytes as key `b"z"`, so no table can tell them apart; use one key type for the whole table @ 24:63-24:67

static CHAR_U32: zuk::Set<u32> = zuk::zuk_set! { 'a', 97u32 };
static STR_BYTES: zuk::Set<&[u8]> = zuk::zuk_set! { "a", b"a" };
static BOOL_U8: zuk::Set<u8> = zuk::zuk_set! { true, 1u8 };
static BOOL_I8: zuk::Set<i8> = zuk::zuk_set! { 0i8, false };
static SIGNED_UNSIGNED: zuk::Set<u8> = zuk::zuk_set! { -1i8, 255u8 };
static WIDE_SIGNED: zuk::Set<u128> = zuk::zuk_set! { -1i128, 340282366920938463463374607431768211455u128 };
static STR_ARRAY: zuk::Map<&str, u8> = zuk::zuk_map! { "ab" => 1, "cd" => 2, [97, 98] => 3 };
static CHAR_I32: zuk::Set<char> = zuk::zuk_set! { 'x', 'y', 120i32 };
static EMPTY: zuk::Set<&str> = zuk::zuk_set! { "", b"" };
static BYTE_STRING_BYTE: zuk::Set<u8> = zuk::zuk_set! { b"z", b'z' };
