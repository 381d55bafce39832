// In a table that ignores ASCII case, keys that differ only in the case of
// ASCII letters are one key: "duplicate key" over the later one. Other bytes
// keep their case and are different keys.
// error: duplicate key @ 10:73-10:81
// error: duplicate key @ 13:53-13:60
// error: duplicate key @ 17:37-17:51

static HEADERS: zuk::FastMap<zuk::IgnoreAsciiCase<&str>, u8> = zuk::zuk_fast_map! {
    #![ignore_ascii_case]
    "Accept" => 1, "Host" => 2, "É" => 3, "é" => 4, "@" => 5, "`" => 6, "ACCEPT" => 7,
};
static BYTES: zuk::FastSet<zuk::IgnoreAsciiCase<&[u8]>> = zuk::zuk_fast_set! {
    #![ignore_ascii_case] b"gif8", b"\xff", b"PNG", b"GIF8",
};
static ARRAYS: zuk::FastSet<zuk::IgnoreAsciiCase<[u8; 2]>> = zuk::zuk_fast_set! {
    #![ignore_ascii_case]
    [0x61u8, 0x62], [0x5bu8, 0x7b], [0x41u8, 0x42],
};
