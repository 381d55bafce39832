// Items must be separated by commas; the error is at the first token of the
// second item.
// Older rustc gives each punctuation token of `=>` or `->` the span of the
// whole operator; such an error has two accepted positions.
// error: expected `,` @ 11:58-11:61
// error: expected `,` @ 12:50-12:53
// error: expected `,` @ 13:57-13:58 | 13:57-13:59
// error: expected `,` @ 14:69-14:72
// error: expected `,` @ 15:63-15:64

static MAP: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 10 2u8 => 20 };
static SET: zuk::Set<char> = zuk::zuk_set! { 'a' 'b' };
static ARROW_IN_SET: zuk::Set<u8> = zuk::zuk_set! { 1u8 => 2 };
static AFTER_BLOCK: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => { 1 } 2u8 => 3 };
static SEMICOLON: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 10; 2u8 => 20 };
