// A fast or ordered body may open with inner attributes naming table
// options; `ignore_ascii_case` is the one there is. Anything else in one is
// an error at what it holds.
// error: unknown table option `ignore_case`; the option is `ignore_ascii_case` @ 10:62-10:73
// error: expected a table option: `ignore_ascii_case` @ 11:60-11:84
// error: expected a table option: `ignore_ascii_case` @ 12:59-12:61
// error: expected a table option: `ignore_ascii_case` @ 13:63-13:85
// error: expected `[` @ 14:63-14:64

static UNKNOWN: zuk::FastSet<&str> = zuk::zuk_fast_set! { #![ignore_case] "a" };
static VALUE: zuk::FastSet<&str> = zuk::zuk_fast_set! { #![ignore_ascii_case = true] "a" };
static EMPTY: zuk::FastSet<&str> = zuk::zuk_fast_set! { #![] "a" };
static PATH: zuk::FastMap<&str, u8> = zuk::zuk_fast_map! { #![zuk::ignore_ascii_case] "a" => 1 };
static LATER: zuk::FastSet<&str> = zuk::zuk_fast_set! { "a", #![ignore_ascii_case] "b" };
// Repeated, the option is the same option.
static TWICE: zuk::FastSet<zuk::IgnoreAsciiCase<&str>> =
    zuk::zuk_fast_set! { #![ignore_ascii_case] #![ignore_ascii_case] "a", "B" };
