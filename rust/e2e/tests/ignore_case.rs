//! Tables that ignore ASCII case (`#![ignore_ascii_case]`), fast and
//! ordered: every key is found by a query in any ASCII case, keys are
//! stored as written, and only the 52 ASCII letters fold: every other byte,
//! non-ASCII ones included, is compared exactly, also by the hash.

use zuk::{FastMap, FastSet, IgnoreAsciiCase, OrderedMap, OrderedSet};

type Ci<K> = IgnoreAsciiCase<K>;

/// Every casing of `s` that flips the case of the letters at the positions
/// of a few bit patterns: all lower, all upper, alternating and the like.
fn casings(s: &str) -> Vec<String> {
    let patterns: [fn(usize) -> bool; 5] = [
        |_| false,
        |_| true,
        |i| i % 2 == 0,
        |i| i % 3 == 1,
        |i| i > 7,
    ];
    patterns
        .iter()
        .map(|flip| {
            s.chars()
                .enumerate()
                .map(|(i, c)| match (flip(i), c.is_ascii_lowercase()) {
                    (false, _) => c,
                    (true, true) => c.to_ascii_uppercase(),
                    (true, false) => c.to_ascii_lowercase(),
                })
                .collect()
        })
        .collect()
}

/// A table of keys of every length class of the hash and the comparison
/// (empty, 1 to 3, 4 to 8, 9 to 16, past 16 and past 32 bytes), with letters
/// at the ends of each word, and the keys given.
macro_rules! headers {
    ($($more:tt)*) => {
        zuk::zuk_fast_map! {
            #![ignore_ascii_case]
            "" => 0,
            "A" => 1,
            "Te" => 2,
            "DNT" => 3,
            "Host" => 4,
            "Accept" => 5,
            "If-Match" => 6,
            "Connection" => 7,
            "Content-Type" => 8,
            "X-Forwarded-For1" => 9,
            "Content-Security-Policy" => 10,
            "Access-Control-Allow-Credentials" => 11,
            "Strict-Transport-Security-Report-Only" => 12,
            "_Z" => 17,
            "~z" => 18,
            $($more)*
        }
    };
}

/// With the neighbours of the letter ranges (`@ [ \` { _ ~`), of which
/// `@` and `` ` ``, `[` and `{` fold coarsely alike: hashed by the exact fold.
static HEADERS: FastMap<Ci<&str>, u8> = headers! {
    "@" => 13,
    "`" => 14,
    "[" => 15,
    "{" => 16,
    "Z@[`{" => 19,
};

/// Without keys that fold coarsely alike: hashed by the coarse fold.
static COARSE_HEADERS: FastMap<Ci<&str>, u8> = headers! {};

static ORDERED_HEADERS: OrderedMap<Ci<&str>, u8> = zuk::zuk_ordered_map! {
    #![ignore_ascii_case]
    "Host" => 0,
    "content-LENGTH" => 1,
    "Content-Type" => 2,
    "ÉTÉ" => 3,
    "été" => 4,
    "Straße" => 5,
    "STRASSE" => 6,
};

#[test]
fn every_casing_finds_the_key_as_written() {
    use zuk::fast_hash::EXACT_FOLD_SEED;
    assert_ne!(HEADERS.seed & EXACT_FOLD_SEED, 0);
    assert_eq!(COARSE_HEADERS.seed & EXACT_FOLD_SEED, 0);
    for table in [&HEADERS, &COARSE_HEADERS] {
        for (k, v) in table.entries() {
            for q in casings(k) {
                assert_eq!(table.get(q.as_str()), Some(v), "{:?}", q);
                assert_eq!(table.get_key(q.as_str()).map(|k| k.0), Some(k.0));
                assert!(table.contains_key(q.as_str()));
            }
        }
    }
    for q in [
        "@", "`", "[", "{", "_z!", "_", "~", "\u{7f}Z", "Hos", "Hostt", "Host\0",
    ] {
        assert_eq!(COARSE_HEADERS.get(q), None, "{:?}", q);
    }
    assert_eq!(HEADERS.len(), 20);
    assert_eq!(HEADERS["content-type"], 8);
    assert_eq!(HEADERS["CONTENT-SECURITY-POLICY"], 10);
    assert_eq!(
        HEADERS
            .get_key("access-CONTROL-allow-credentials")
            .unwrap()
            .0,
        "Access-Control-Allow-Credentials"
    );
    for (k, v) in ORDERED_HEADERS.entries() {
        for q in casings(k) {
            assert_eq!(ORDERED_HEADERS.get(q.as_str()), Some(v), "{:?}", q);
            assert_eq!(ORDERED_HEADERS.get_index_of(q.as_str()), Some(*v as usize));
        }
    }
    let order: Vec<&str> = ORDERED_HEADERS.keys().map(|k| k.0).collect();
    assert_eq!(
        order,
        [
            "Host",
            "content-LENGTH",
            "Content-Type",
            "ÉTÉ",
            "été",
            "Straße",
            "STRASSE"
        ]
    );
}

#[test]
fn only_ascii_letters_fold() {
    // Neighbours of the letters, one bit 5 apart from each other, are
    // different keys and different queries.
    for (q, v) in [
        ("@", 13),
        ("`", 14),
        ("[", 15),
        ("{", 16),
        ("_z", 17),
        ("~Z", 18),
    ] {
        assert_eq!(HEADERS.get(q), Some(&v), "{:?}", q);
    }
    for q in [
        "\u{0}", "a@", "_", "~", "z@[`{ ", "Z@[`[", "z`[`{", "Z@{`{", "Hos", "Hostt", "Host\0",
    ] {
        assert_eq!(HEADERS.get(q), None, "{:?}", q);
    }
    assert_eq!(HEADERS.get("z@[`{"), Some(&19));
    // Non-ASCII letters are bytes like any other: no Unicode case folding.
    assert_eq!(ORDERED_HEADERS.get("ÉTÉ"), Some(&3));
    assert_eq!(ORDERED_HEADERS.get("éTé"), Some(&4));
    assert_eq!(ORDERED_HEADERS.get("Été"), None);
    assert_eq!(ORDERED_HEADERS.get("STRAßE"), Some(&5));
    assert_eq!(ORDERED_HEADERS.get("strasse"), Some(&6));
    assert_eq!(ORDERED_HEADERS.get("STRASSE "), None);
}

static TYPES: FastSet<Ci<&[u8]>> = zuk::zuk_fast_set! {
    #![ignore_ascii_case]
    b"GIF8", b"\x89PNG", b"%PDF-", b"\xff\xd8\xff", b"RIFF\0\0\0\0WEBP", b"\xC3\x89t\xC3\xA9",
};
static MAGIC: OrderedSet<Ci<[u8; 4]>> = zuk::zuk_ordered_set! {
    #![ignore_ascii_case]
    [0x7fu8, 0x45, 0x4c, 0x46], [0xcau8, 0xfe, 0xba, 0xbe], [0x4du8, 0x5a, 0x90, 0],
};
static EXTENSIONS: OrderedMap<Ci<&[u8; 3]>, &str> = zuk::zuk_ordered_map! {
    #![ignore_ascii_case]
    b"png" => "image/png", b"JPG" => "image/jpeg", b"Gif" => "image/gif",
};

#[test]
fn byte_strings_and_byte_arrays() {
    assert!(TYPES.contains(&b"gif8"[..]));
    assert!(TYPES.contains(b"%pdf-"));
    assert!(TYPES.contains(b"\x89pNg"));
    assert!(TYPES.contains(b"riff\0\0\0\0webp"));
    assert!(TYPES.contains(b"\xC3\x89T\xC3\xA9"));
    assert!(!TYPES.contains(b"\xE3\x89t\xC3\xA9"));
    assert!(!TYPES.contains(b"\xff\xf8\xff"));
    assert_eq!(TYPES.len(), 6);
    assert!(MAGIC.contains(b"\x7felf"));
    assert!(MAGIC.contains(&b"mz\x90\0"[..]));
    assert!(!MAGIC.contains(b"\xEA\xFE\xBA\xBE"));
    assert_eq!(MAGIC.get_index_of(b"\xca\xfe\xba\xbe"), Some(1));
    assert_eq!(
        MAGIC.iter().map(|k| k.0).collect::<Vec<_>>(),
        [*b"\x7fELF", *b"\xCA\xFE\xBA\xBE", *b"MZ\x90\0"]
    );
    assert_eq!(EXTENSIONS.get(b"PNG"), Some(&"image/png"));
    assert_eq!(EXTENSIONS.get(&b"jpg"[..]), Some(&"image/jpeg"));
    assert_eq!(
        EXTENSIONS.get_full(b"gIF").map(|(i, k, v)| (i, *k.0, *v)),
        Some((2, *b"Gif", "image/gif"))
    );
    assert_eq!(EXTENSIONS.get(b"bmp"), None);
}

#[test]
fn the_key_type_compares_and_hashes_without_case() {
    use std::collections::HashSet;
    assert_eq!(
        IgnoreAsciiCase("Content-Type"),
        IgnoreAsciiCase("content-TYPE")
    );
    assert_ne!(IgnoreAsciiCase("é"), IgnoreAsciiCase("É"));
    assert_ne!(IgnoreAsciiCase("@"), IgnoreAsciiCase("`"));
    let set: HashSet<IgnoreAsciiCase<&str>> = ["Accept", "ACCEPT", "accept", "Host"]
        .into_iter()
        .map(IgnoreAsciiCase)
        .collect();
    assert_eq!(set.len(), 2);
    assert_eq!(
        format!("{:?} {}", IgnoreAsciiCase("Host"), IgnoreAsciiCase("Host")),
        "\"Host\" Host"
    );
    assert_eq!(IgnoreAsciiCase("Host").len(), 4);
    // A lookup by a key of the table's own type.
    assert_eq!(
        HEADERS.get_entry("DNT").map(|(k, v)| (*k, *v)),
        Some((IgnoreAsciiCase("DNT"), 3))
    );
}

#[test]
fn long_keys_of_every_length() {
    // Letters in every byte of every word the hash reads, at every length
    // up to 40, each found in three casings and missed with one byte off.
    static LONG: FastMap<Ci<&str>, usize> = zuk::zuk_fast_map! {
        #![ignore_ascii_case]
        "a" => 1, "aB" => 2, "aBc" => 3, "aBcD" => 4, "aBcDe" => 5, "aBcDeF" => 6, "aBcDeFg" => 7,
        "aBcDeFgH" => 8, "aBcDeFgHi" => 9, "aBcDeFgHiJ" => 10, "aBcDeFgHiJk" => 11,
        "aBcDeFgHiJkL" => 12, "aBcDeFgHiJkLm" => 13, "aBcDeFgHiJkLmN" => 14,
        "aBcDeFgHiJkLmNo" => 15, "aBcDeFgHiJkLmNoP" => 16, "aBcDeFgHiJkLmNoPq" => 17,
        "aBcDeFgHiJkLmNoPqR" => 18, "aBcDeFgHiJkLmNoPqRs" => 19, "aBcDeFgHiJkLmNoPqRsT" => 20,
        "aBcDeFgHiJkLmNoPqRsTu" => 21, "aBcDeFgHiJkLmNoPqRsTuV" => 22,
        "aBcDeFgHiJkLmNoPqRsTuVw" => 23, "aBcDeFgHiJkLmNoPqRsTuVwX" => 24,
        "aBcDeFgHiJkLmNoPqRsTuVwXy" => 25, "aBcDeFgHiJkLmNoPqRsTuVwXyZ" => 26,
        "aBcDeFgHiJkLmNoPqRsTuVwXyZa" => 27, "aBcDeFgHiJkLmNoPqRsTuVwXyZaB" => 28,
        "aBcDeFgHiJkLmNoPqRsTuVwXyZaBc" => 29, "aBcDeFgHiJkLmNoPqRsTuVwXyZaBcD" => 30,
        "aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDe" => 31, "aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDeF" => 32,
        "aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDeFg" => 33, "aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDeFgH" => 34,
        "aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDeFgHi" => 35, "aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDeFgHiJ" => 36,
        "aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDeFgHiJk" => 37,
        "aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDeFgHiJkL" => 38,
        "aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDeFgHiJkLm" => 39,
        "aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDeFgHiJkLmN" => 40,
    };
    let alphabet = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
    for n in 1..=40 {
        let lower = &alphabet[..n];
        for q in [
            lower.to_string(),
            lower.to_ascii_uppercase(),
            casings(lower)[2].clone(),
        ] {
            assert_eq!(LONG.get(q.as_str()), Some(&n), "{:?}", q);
        }
        for at in 0..n {
            // One byte moved into a neighbour of the letters.
            let mut off = lower.as_bytes().to_vec();
            off[at] ^= 0x40;
            let off = String::from_utf8(off).unwrap();
            assert_eq!(LONG.get(off.as_str()), None, "{:?}", off);
        }
    }
}
