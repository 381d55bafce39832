// Folded, a text key and a byte key can encode alike though their bytes
// differ in case: the clash check folds too.
// error: key `b"a"` is hashed as the same bytes as key `"A"`, so no table can tell them apart; use one key type for the whole table @ 7:15-7:19

static MIXED: zuk::FastSet<zuk::IgnoreAsciiCase<&str>> = zuk::zuk_fast_set! {
    #![ignore_ascii_case]
    "A", "b", b"a",
};
