// Only text and byte keys have an ASCII case: any other key in a table that
// ignores it is an error at that key, the first in the body.
// error: unsupported key for `ignore_ascii_case`: only string, byte-string and byte-array keys have an ASCII case @ 9:27-9:30
// error: unsupported key for `ignore_ascii_case`: only string, byte-string and byte-array keys have an ASCII case @ 12:32-12:35
// error: unsupported key for `ignore_ascii_case`: only string, byte-string and byte-array keys have an ASCII case @ 14:101-14:105
// error: unsupported key for `ignore_ascii_case`: only string, byte-string and byte-array keys have an ASCII case @ 16:27-16:32

static NUMBERS: zuk::FastMap<zuk::IgnoreAsciiCase<u8>, u8> = zuk::zuk_fast_map! {
    #![ignore_ascii_case] 5u8 => 1,
};
static CHARS: zuk::FastSet<zuk::IgnoreAsciiCase<&str>> = zuk::zuk_fast_set! {
    #![ignore_ascii_case] "a", 'b', "c",
};
static BOOLS: zuk::FastSet<zuk::IgnoreAsciiCase<bool>> = zuk::zuk_fast_set! { #![ignore_ascii_case] true };
static NEGATIVE: zuk::FastSet<zuk::IgnoreAsciiCase<i32>> = zuk::zuk_fast_set! {
    #![ignore_ascii_case] -1i32, "x",
};
