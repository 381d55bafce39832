//! Text and byte keys: every literal form rustc accepts for them must be
//! evaluated to the same bytes the runtime hashes at lookup, in both
//! families (every table is built from one body by each).

use zuk_e2e::{check_absent, check_map, check_not_in, check_set};
use zuk_e2e::{each, maps, sets, Maps, Sets};

static ESCAPES: Maps<&'static str, u32> = maps! {
    "plain" => 0,
    "" => 1,
    "\n" => 2,
    "\r" => 3,
    "\t" => 4,
    "\\" => 5,
    "\0" => 6,
    "\'" => 7,
    "\"" => 8,
    "\x41" => 9,
    "\u{e9}" => 10,
    "a\tb\nc" => 11,
    "\x7f\u{0}\u{10FFFF}" => 12,
    "line \
        continued" => 13,
    r"C:\raw\n" => 14,
    r#"say "hi""# => 15,
    r##"a "# b"## => 16,
    "日本語" => 17,
    "🦀" => 18,
    "Ünïcödé ß" => 19,
    "\u{1F980}\u{200D}x" => 20,
    "a\
     " => 21,
    "multi
line" => 22,
    "\u{000041}b" => 23,
};

#[test]
fn escapes_and_raw_strings() {
    // The expected keys are spelled differently from the keys in the table,
    // so an escape decoded wrongly at expansion cannot match by accident.
    check_map(
        &ESCAPES,
        &[
            ("plain", 0),
            ("", 1),
            ("\u{a}", 2),
            ("\u{d}", 3),
            ("\u{9}", 4),
            ("\u{5c}", 5),
            ("\u{0}", 6),
            ("'", 7),
            ("\u{22}", 8),
            ("A", 9),
            ("é", 10),
            ("a\u{9}b\u{a}c", 11),
            ("\u{7f}\u{0}\u{10ffff}", 12),
            ("line continued", 13),
            ("C:\\raw\\n", 14),
            ("say \"hi\"", 15),
            ("a \"# b", 16),
            ("\u{65e5}\u{672c}\u{8a9e}", 17),
            ("\u{1f980}", 18),
            ("\u{dc}n\u{ef}c\u{f6}d\u{e9} \u{df}", 19),
            ("🦀\u{200d}x", 20),
            ("a", 21),
            ("multi\nline", 22),
            ("Ab", 23),
        ],
    );
    check_absent(
        &ESCAPES,
        &[
            "Plain",
            "plai",
            "plainn",
            "plain\0",
            " ",
            "\\n",
            "\n\n",
            "B",
            "a\t",
            "e\u{301}",
            "\u{1f981}",
            "日本",
            "line  continued",
            "line continued\n",
            r"C:\raw",
            "ab",
            "\u{10fffe}",
        ],
    );
    // Lookups take any `&str`, not only literals.
    let owned = String::from("日本") + "語";
    each!(ESCAPES, |t| assert_eq!(t.get(owned.as_str()), Some(&17)));
    each!(ESCAPES, |t| assert_eq!(t.get(&owned[..]), Some(&17)));
    each!(ESCAPES, |t| assert_eq!(
        t.get(&"plain".to_uppercase().to_lowercase()[..]),
        Some(&0)
    ));
    each!(ESCAPES, |t| assert_eq!(t["\u{1f980}"], 18));
}

/// Keys that differ only in case, length or one byte, so that a lookup must
/// compare the whole key and not stop at a hash match of a neighbour.
static NEIGHBOURS: Maps<&'static str, usize> = maps! {
    "a" => 0, "b" => 1, "A" => 2, "aa" => 3, "ab" => 4, "ba" => 5, "aaa" => 6,
    "key" => 7, "Key" => 8, "KEY" => 9, "key1" => 10, "key2" => 11, "key10" => 12,
    "ke" => 13, "k" => 14, "\0" => 15, "\0\0" => 16, "a\0" => 17, " a" => 18, "a " => 19,
};

#[test]
fn near_neighbours() {
    let expected: Vec<(&str, usize)> = [
        "a", "b", "A", "aa", "ab", "ba", "aaa", "key", "Key", "KEY", "key1", "key2", "key10", "ke",
        "k", "\0", "\0\0", "a\0", " a", "a ",
    ]
    .iter()
    .copied()
    .zip(0..)
    .collect();
    check_map(&NEIGHBOURS, &expected);
    check_absent(
        &NEIGHBOURS,
        &[
            "", "B", "c", "AA", "aA", "Aa", "aaaa", "kEy", "keY", "key3", "key0", "key100", "KE",
            "K", "\0\0\0", "\0a", "  a", "a  ", "ey", "bb",
        ],
    );
}

static EMPTY_KEY_ONLY: Maps<&'static str, &'static str> = maps! { "" => "empty" };

#[test]
fn empty_string_is_a_key() {
    check_map(&EMPTY_KEY_ONLY, &[("", "empty")]);
    check_absent(&EMPTY_KEY_ONLY, &[" ", "\0", "e"]);
}

static WORDS: Sets<&'static str> = sets! {
    "fn", "let", "match", r"r#raw", "é", "\u{E8}", "ж", "🦀🦀", "",
};

#[test]
fn string_set() {
    check_set(
        &WORDS,
        &[
            "fn", "let", "match", "r#raw", "\u{e9}", "è", "\u{436}", "🦀🦀", "",
        ],
    );
    check_not_in(&WORDS, &["Fn", "fn ", "le", "lett", "raw", "e", "🦀", "ё"]);
}

/// Byte strings of several lengths share the key type `&'static [u8]`.
static BYTES: Maps<&'static [u8], u8> = maps! {
    b"ab" => 0,
    b"" => 1,
    b"\x00\xff" => 2,
    b"\n\r\t\\\0\'\"" => 3,
    br"\n" => 4,
    br#"q"uote"# => 5,
    b"line \
        joined" => 6,
    b"abc" => 7,
    b"A\x41" => 8,
    b"\x80\x81\xfe" => 9,
};

#[test]
fn byte_strings() {
    check_map(
        &BYTES,
        &[
            (&[97, 98][..], 0),
            (&[], 1),
            (&[0, 255], 2),
            (&[10, 13, 9, 92, 0, 39, 34], 3),
            (&[92, 110], 4),
            (&[113, 34, 117, 111, 116, 101], 5),
            (b"line joined", 6),
            (b"abc", 7),
            (b"AA", 8),
            (&[0x80, 0x81, 0xfe], 9),
        ],
    );
    let absent: [&[u8]; 9] = [
        b"a",
        b"b",
        b"ba",
        b"abcd",
        b"AB",
        b"\n",
        b"\0",
        b"\xff\x00",
        b"Aa",
    ];
    check_absent(&BYTES, &absent);
    // Any byte-slice form finds the key.
    let v: Vec<u8> = vec![b'a', b'b', b'c'];
    each!(BYTES, |t| assert_eq!(t.get(&v[..]), Some(&7)));
    each!(BYTES, |t| assert_eq!(t.get(&b"ab"[..]), Some(&0)));
    each!(BYTES, |t| assert_eq!(t.get(b"ab"), Some(&0)));
    each!(BYTES, |t| assert_eq!(t.get("ab".as_bytes()), Some(&0)));
}

/// Byte strings of one length keep their array-reference type.
static SAME_LENGTH: Maps<&'static [u8; 3], char> = maps! {
    b"abc" => 'a', b"ABC" => 'b', br"\x0" => 'c', b"\x00\x01\x02" => 'd',
};

#[test]
fn byte_strings_of_one_length() {
    check_map(
        &SAME_LENGTH,
        &[
            (b"abc", 'a'),
            (b"ABC", 'b'),
            (b"\\x0", 'c'),
            (&[0, 1, 2], 'd'),
        ],
    );
    check_absent(&SAME_LENGTH, &[b"abd", b"aBC", b"\0\0\0"]);
    // Borrowed as a slice, and through the array type itself.
    each!(SAME_LENGTH, |t| assert_eq!(t.get(&b"ABC"[..]), Some(&'b')));
    each!(SAME_LENGTH, |t| assert_eq!(t.get(&[0u8, 1, 2]), Some(&'d')));
    each!(SAME_LENGTH, |t| assert_eq!(t.get(&b"abcd"[..]), None));
    each!(SAME_LENGTH, |t| assert_eq!(t.get(&b"ab"[..]), None));
}

/// Byte arrays are owned `[u8; N]` keys; elements may be unsuffixed or `u8`
/// and written in any radix.
static ARRAYS: Maps<[u8; 2], u16> = maps! {
    [97, 98u8] => 0,
    [0, 0] => 1,
    [255, 0xffu8] => 2,
    [0x10, 0o20] => 3,
    [0b1, 1_0] => 4,
    [98, 97] => 5,
    [0u8, 1u8] => 6,
};

#[test]
fn byte_arrays() {
    check_map(
        &ARRAYS,
        &[
            ([97, 98], 0),
            ([0, 0], 1),
            ([255, 255], 2),
            ([16, 16], 3),
            ([1, 10], 4),
            ([98, 97], 5),
            ([0, 1], 6),
        ],
    );
    check_absent(&ARRAYS, &[&[97u8, 97], &[1, 0], &[255, 254], &[16, 17]][..]);
    // Byte strings and slices find array keys: same bytes, same encoding.
    each!(ARRAYS, |t| assert_eq!(t.get(b"ab"), Some(&0)));
    each!(ARRAYS, |t| assert_eq!(t.get(&b"ba"[..]), Some(&5)));
    each!(ARRAYS, |t| assert_eq!(t.get(&[97u8, 98, 0][..]), None));
    each!(ARRAYS, |t| assert_eq!(t.get(&b"a"[..]), None));
}

static EMPTY_ARRAY: Maps<[u8; 0], &'static str> = maps! { [] => "nothing" };

#[test]
fn empty_byte_array() {
    check_map(&EMPTY_ARRAY, &[([], "nothing")]);
    each!(EMPTY_ARRAY, |t| assert_eq!(
        t.get(&b""[..]),
        Some(&"nothing")
    ));
    each!(EMPTY_ARRAY, |t| assert_eq!(t.get(&b"\0"[..]), None));
}

static LONG_ARRAYS: Sets<[u8; 16]> = sets! {
    [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15],
    [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16],
    [255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255],
};

#[test]
fn long_byte_arrays() {
    let mut a = [0u8; 16];
    for (i, b) in a.iter_mut().enumerate() {
        *b = i as u8;
    }
    let mut b = a;
    b[15] = 16;
    check_set(&LONG_ARRAYS, &[a, b, [255; 16]]);
    let mut c = a;
    c[0] = 1;
    check_not_in(&LONG_ARRAYS, &[&c[..], &[0u8; 16][..], &[255u8; 16][..15]]);
}

static BYTE_SET: Sets<&'static [u8]> = sets! { b"GET", b"POST", b"", br"\", b"\xF0\x9F\xA6\x80" };

#[test]
fn byte_string_set() {
    check_set::<&[u8]>(&BYTE_SET, &[b"GET", b"POST", b"", b"\\", "🦀".as_bytes()]);
    check_not_in(&BYTE_SET, &[&b"get"[..], b"GE", b"POSTS", b"\\\\", b" "]);
}

/// One key of every length up to three hash blocks and a few beyond, so that
/// every tail length of the 8-byte hash blocks is laid out at expansion and
/// looked up at run time.
static LENGTHS: Sets<&'static str> = sets! {
    "",
    "b",
    "cj",
    "dkr",
    "elsz",
    "fmt07",
    "gnu18f",
    "hov29gn",
    "ipw3ahov",
    "jqx4bipw3",
    "kry5cjqx4b",
    "lsz6dkry5cj",
    "mt07elsz6dkr",
    "nu18fmt07elsz",
    "ov29gnu18fmt07",
    "pw3ahov29gnu18f",
    "qx4bipw3ahov29gn",
    "ry5cjqx4bipw3ahov",
    "sz6dkry5cjqx4bipw3",
    "t07elsz6dkry5cjqx4b",
    "u18fmt07elsz6dkry5cj",
    "v29gnu18fmt07elsz6dkr",
    "w3ahov29gnu18fmt07elsz",
    "x4bipw3ahov29gnu18fmt07",
    "y5cjqx4bipw3ahov29gnu18f",
    "5cjqx4bipw3ahov29gnu18fmt07elsz",
    "6dkry5cjqx4bipw3ahov29gnu18fmt07",
    "7elsz6dkry5cjqx4bipw3ahov29gnu18f",
    "18fmt07elsz6dkry5cjqx4bipw3ahov29gnu18fmt07elsz6dkry5cjqx4bipw3",
    "29gnu18fmt07elsz6dkry5cjqx4bipw3ahov29gnu18fmt07elsz6dkry5cjqx4b",
    "3ahov29gnu18fmt07elsz6dkry5cjqx4bipw3ahov29gnu18fmt07elsz6dkry5cj",
    "u18fmt07elsz6dkry5cjqx4bipw3ahov29gnu18fmt07elsz6dkry5cjqx4bipw3ahov29gnu18fmt07elsz6dkry5cjqx4bipw3ahov29gnu18fmt07elsz6dkry5cjqx4bipw3ahov29gnu18fmt07elsz6dkry5cjqx4bipw3ahov29gnu18fmt07elsz6dkry5cj",
};

static BYTE_LENGTHS: Sets<&'static [u8]> = sets! {
    b"",
    b"\x01",
    b"\x02\x27",
    b"\x03\x28\x4d",
    b"\x04\x29\x4e\x73",
    b"\x05\x2a\x4f\x74\x99",
    b"\x06\x2b\x50\x75\x9a\xbf",
    b"\x07\x2c\x51\x76\x9b\xc0\xe5",
    b"\x08\x2d\x52\x77\x9c\xc1\xe6\x0b",
    b"\x09\x2e\x53\x78\x9d\xc2\xe7\x0c\x31",
    b"\x0a\x2f\x54\x79\x9e\xc3\xe8\x0d\x32\x57",
    b"\x0b\x30\x55\x7a\x9f\xc4\xe9\x0e\x33\x58\x7d",
    b"\x0c\x31\x56\x7b\xa0\xc5\xea\x0f\x34\x59\x7e\xa3",
    b"\x0d\x32\x57\x7c\xa1\xc6\xeb\x10\x35\x5a\x7f\xa4\xc9",
    b"\x0e\x33\x58\x7d\xa2\xc7\xec\x11\x36\x5b\x80\xa5\xca\xef",
    b"\x0f\x34\x59\x7e\xa3\xc8\xed\x12\x37\x5c\x81\xa6\xcb\xf0\x15",
    b"\x10\x35\x5a\x7f\xa4\xc9\xee\x13\x38\x5d\x82\xa7\xcc\xf1\x16\x3b",
    b"\x11\x36\x5b\x80\xa5\xca\xef\x14\x39\x5e\x83\xa8\xcd\xf2\x17\x3c\x61",
    b"\x12\x37\x5c\x81\xa6\xcb\xf0\x15\x3a\x5f\x84\xa9\xce\xf3\x18\x3d\x62\x87",
    b"\x13\x38\x5d\x82\xa7\xcc\xf1\x16\x3b\x60\x85\xaa\xcf\xf4\x19\x3e\x63\x88\xad",
    b"\x14\x39\x5e\x83\xa8\xcd\xf2\x17\x3c\x61\x86\xab\xd0\xf5\x1a\x3f\x64\x89\xae\xd3",
    b"\x15\x3a\x5f\x84\xa9\xce\xf3\x18\x3d\x62\x87\xac\xd1\xf6\x1b\x40\x65\x8a\xaf\xd4\xf9",
    b"\x16\x3b\x60\x85\xaa\xcf\xf4\x19\x3e\x63\x88\xad\xd2\xf7\x1c\x41\x66\x8b\xb0\xd5\xfa\x1f",
    b"\x17\x3c\x61\x86\xab\xd0\xf5\x1a\x3f\x64\x89\xae\xd3\xf8\x1d\x42\x67\x8c\xb1\xd6\xfb\x20\x45",
    b"\x18\x3d\x62\x87\xac\xd1\xf6\x1b\x40\x65\x8a\xaf\xd4\xf9\x1e\x43\x68\x8d\xb2\xd7\xfc\x21\x46\x6b",
    b"\x1f\x44\x69\x8e\xb3\xd8\xfd\x22\x47\x6c\x91\xb6\xdb\x00\x25\x4a\x6f\x94\xb9\xde\x03\x28\x4d\x72\x97\xbc\xe1\x06\x2b\x50\x75",
    b"\x20\x45\x6a\x8f\xb4\xd9\xfe\x23\x48\x6d\x92\xb7\xdc\x01\x26\x4b\x70\x95\xba\xdf\x04\x29\x4e\x73\x98\xbd\xe2\x07\x2c\x51\x76\x9b",
    b"\x21\x46\x6b\x90\xb5\xda\xff\x24\x49\x6e\x93\xb8\xdd\x02\x27\x4c\x71\x96\xbb\xe0\x05\x2a\x4f\x74\x99\xbe\xe3\x08\x2d\x52\x77\x9c\xc1",
    b"\x3f\x64\x89\xae\xd3\xf8\x1d\x42\x67\x8c\xb1\xd6\xfb\x20\x45\x6a\x8f\xb4\xd9\xfe\x23\x48\x6d\x92\xb7\xdc\x01\x26\x4b\x70\x95\xba\xdf\x04\x29\x4e\x73\x98\xbd\xe2\x07\x2c\x51\x76\x9b\xc0\xe5\x0a\x2f\x54\x79\x9e\xc3\xe8\x0d\x32\x57\x7c\xa1\xc6\xeb\x10\x35",
    b"\x40\x65\x8a\xaf\xd4\xf9\x1e\x43\x68\x8d\xb2\xd7\xfc\x21\x46\x6b\x90\xb5\xda\xff\x24\x49\x6e\x93\xb8\xdd\x02\x27\x4c\x71\x96\xbb\xe0\x05\x2a\x4f\x74\x99\xbe\xe3\x08\x2d\x52\x77\x9c\xc1\xe6\x0b\x30\x55\x7a\x9f\xc4\xe9\x0e\x33\x58\x7d\xa2\xc7\xec\x11\x36\x5b",
    b"\x41\x66\x8b\xb0\xd5\xfa\x1f\x44\x69\x8e\xb3\xd8\xfd\x22\x47\x6c\x91\xb6\xdb\x00\x25\x4a\x6f\x94\xb9\xde\x03\x28\x4d\x72\x97\xbc\xe1\x06\x2b\x50\x75\x9a\xbf\xe4\x09\x2e\x53\x78\x9d\xc2\xe7\x0c\x31\x56\x7b\xa0\xc5\xea\x0f\x34\x59\x7e\xa3\xc8\xed\x12\x37\x5c\x81",
    b"\xc8\xed\x12\x37\x5c\x81\xa6\xcb\xf0\x15\x3a\x5f\x84\xa9\xce\xf3\x18\x3d\x62\x87\xac\xd1\xf6\x1b\x40\x65\x8a\xaf\xd4\xf9\x1e\x43\x68\x8d\xb2\xd7\xfc\x21\x46\x6b\x90\xb5\xda\xff\x24\x49\x6e\x93\xb8\xdd\x02\x27\x4c\x71\x96\xbb\xe0\x05\x2a\x4f\x74\x99\xbe\xe3\x08\x2d\x52\x77\x9c\xc1\xe6\x0b\x30\x55\x7a\x9f\xc4\xe9\x0e\x33\x58\x7d\xa2\xc7\xec\x11\x36\x5b\x80\xa5\xca\xef\x14\x39\x5e\x83\xa8\xcd\xf2\x17\x3c\x61\x86\xab\xd0\xf5\x1a\x3f\x64\x89\xae\xd3\xf8\x1d\x42\x67\x8c\xb1\xd6\xfb\x20\x45\x6a\x8f\xb4\xd9\xfe\x23\x48\x6d\x92\xb7\xdc\x01\x26\x4b\x70\x95\xba\xdf\x04\x29\x4e\x73\x98\xbd\xe2\x07\x2c\x51\x76\x9b\xc0\xe5\x0a\x2f\x54\x79\x9e\xc3\xe8\x0d\x32\x57\x7c\xa1\xc6\xeb\x10\x35\x5a\x7f\xa4\xc9\xee\x13\x38\x5d\x82\xa7\xcc\xf1\x16\x3b\x60\x85\xaa\xcf\xf4\x19\x3e\x63\x88\xad\xd2\xf7\x1c\x41\x66\x8b",
};

#[test]
fn every_tail_length() {
    let lens = [
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
        31, 32, 33, 63, 64, 65, 200,
    ];
    let alpha = b"abcdefghijklmnopqrstuvwxyz0123456789";
    let texts: Vec<String> = lens
        .iter()
        .map(|&n| {
            (0..n)
                .map(|i| alpha[(i * 7 + n) % alpha.len()] as char)
                .collect()
        })
        .collect();
    // Queries built at run time, so they cannot share storage with the keys.
    each!(LENGTHS, |t| assert_eq!(t.len(), lens.len()));
    for t in &texts {
        each!(LENGTHS, |s| assert_eq!(
            s.get_key(t.as_str()).copied(),
            Some(t.as_str()),
            "length {}",
            t.len()
        ));
    }
    let longer: Vec<String> = texts.iter().map(|t| format!("{}a", t)).collect();
    check_not_in(
        &LENGTHS,
        &longer.iter().map(String::as_str).collect::<Vec<_>>(),
    );

    let bytes: Vec<Vec<u8>> = lens
        .iter()
        .map(|&n| (0..n).map(|i| ((i * 37 + n) % 256) as u8).collect())
        .collect();
    each!(BYTE_LENGTHS, |t| assert_eq!(t.len(), lens.len()));
    for b in &bytes {
        each!(BYTE_LENGTHS, |s| assert_eq!(
            s.get_key(b.as_slice()).copied(),
            Some(b.as_slice()),
            "length {}",
            b.len()
        ));
    }
    let shorter: Vec<&[u8]> = bytes
        .iter()
        .filter(|b| b.len() > 1)
        .map(|b| &b[1..])
        .collect();
    check_not_in(&BYTE_LENGTHS, &shorter);
}
