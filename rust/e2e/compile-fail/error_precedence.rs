// Keys are classified while the list is read and duplicates are checked after
// it, so an unsupported key or a grammar error anywhere wins over a duplicate
// pair before it.
// error: unsupported key expression @ 8:94-8:100
// error: expected `,` @ 9:89-9:92
// error: duplicate key @ 10:74-10:77

static UNSUPPORTED_AFTER_DUPLICATE: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 10, 1u8 => 20, 1.5f64 => 30 };
static GRAMMAR_AFTER_DUPLICATE: zuk::Map<u8, u8> = zuk::zuk_map! { 1u8 => 10, 1u8 => 20 3u8 => 30 };
static DUPLICATE_BEFORE_CLASH: zuk::Set<u8> = zuk::zuk_set! { true, 1u8, 1u8 };
