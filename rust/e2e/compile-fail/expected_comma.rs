// Items must be separated by commas; the error is at the first token of the
// second item.
// error: expected `,` @ 9:58-9:61
// error: expected `,` @ 10:50-10:53
// error: expected `,` @ 11:57-11:58
// error: expected `,` @ 12:69-12:72
// error: expected `,` @ 13:63-13:64

static MAP: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 10 2u8 => 20 };
static SET: zuk::Set<char> = zuk::zuk_set! { 'a' 'b' };
static ARROW_IN_SET: zuk::Set<u8> = zuk::zuk_set! { 1u8 => 2 };
static AFTER_BLOCK: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => { 1 } 2u8 => 3 };
static SEMICOLON: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 10; 2u8 => 20 };
