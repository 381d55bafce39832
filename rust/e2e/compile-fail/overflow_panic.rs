// An integer literal too large for its type aborts the expansion; rustc
// reports the panic at the invocation. It comes before every error of a
// later key and before the duplicate check.
// error: proc macro panicked @ 33:27-33:50
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 34:35-34:58
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 35:31-35:92
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 36:51-36:80
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 37:29-37:55
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 38:27-38:50
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 39:32-39:56
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 40:29-40:60
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 41:29-41:70
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 42:31-42:92
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 43:28-43:53
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 44:47-44:98
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 45:40-45:73
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
// error: proc macro panicked @ 46:39-49:2
//   help: message: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")

static U8: zuk::Set<u8> = zuk::zuk_set! { 256u8 };
static ARRAY: zuk::Set<[u8; 1]> = zuk::zuk_set! { [256] };
static U128: zuk::Set<u128> = zuk::zuk_set! { 340282366920938463463374607431768211456u128 };
static ARRAY_OVERFLOW_FIRST: zuk::Set<[u16; 2]> = zuk::zuk_set! { [256, 1u16] };
static U16: zuk::Set<u16> = zuk::zuk_set! { 65536u16 };
static I8: zuk::Set<i8> = zuk::zuk_set! { 256i8 };
static NEGATED: zuk::Set<i8> = zuk::zuk_set! { -256i8 };
static U32: zuk::Set<u32> = zuk::zuk_set! { 4294967296u32 };
static U64: zuk::Set<u64> = zuk::zuk_set! { 18446744073709551616u64 };
static I128: zuk::Set<i128> = zuk::zuk_set! { 340282366920938463463374607431768211456i128 };
static HEX: zuk::Set<u8> = zuk::zuk_set! { 0x100u8 };
static BEFORE_UNSUPPORTED: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 1, 256u8 => 2, 1.5f64 => 3 };
static AFTER_DUPLICATE: zuk::Set<u8> = zuk::zuk_set! { 1u8, 1u8, 256u8 };
static MULTI_LINE: zuk::Map<u8, u8> = zuk::zuk_map! {
    1u8 => 1,
    300u8 => 2,
};
