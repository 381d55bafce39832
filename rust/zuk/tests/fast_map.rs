use zuk::fast_hash::{bucket, slot, tag};
use zuk::{FastMap, FastSet, Hasher, KeyEq, Map, Slice, ZukHash};

// A table laid out by the generator for these keys.
static ABC: FastMap<&'static str, u32> = FastMap {
    seed: 3213172566270843353u64,
    pilots: Slice::Static(&[3u64]),
    tags: Slice::Static(&[216u8, 40u8, 202u8]),
    entries: Slice::Static(&[("b", 2), ("a", 1), ("c", 3)]),
};

const ABC_CONST: FastMap<&str, u32> = FastMap {
    seed: 3213172566270843353u64,
    pilots: Slice::Static(&[3u64]),
    tags: Slice::Static(&[216u8, 40u8, 202u8]),
    entries: Slice::Static(&[("b", 2), ("a", 1), ("c", 3)]),
};

static EMPTY: FastMap<&'static str, u32> = FastMap {
    seed: 3213172566270843353u64,
    pilots: Slice::Static(&[]),
    tags: Slice::Static(&[]),
    entries: Slice::Static(&[]),
};

#[test]
fn the_generators_table_follows_the_rules() {
    for (s, (k, _)) in ABC.entries().enumerate() {
        let h = k.zuk_fast_hash(ABC.seed);
        let pilot = ABC.pilots[bucket(h, ABC.pilots.len() as u32) as usize];
        assert_eq!(slot(h, pilot, 3), s as u32, "{k}");
        assert_eq!(tag(h), ABC.tags[s], "{k}");
    }
}

#[test]
fn every_key_is_found() {
    for (k, v) in [("a", 1), ("b", 2), ("c", 3)] {
        assert_eq!(ABC.get(k), Some(&v));
        assert_eq!(ABC.get(&k), Some(&v), "by &&str");
        assert_eq!(ABC.get(String::from(k).as_str()), Some(&v));
        assert_eq!(ABC.get_key(k), Some(&k));
        assert_eq!(ABC.get_entry(k), Some((&k, &v)));
        assert!(ABC.contains_key(k));
        assert_eq!(ABC[k], v);
        assert_eq!(ABC_CONST.get(k), Some(&v));
    }
    for k in ["", "d", "A", "ab", "a\0", "abc", "c "] {
        assert_eq!(ABC.get(k), None, "{k:?}");
        assert_eq!(ABC.get_entry(k), None, "{k:?}");
        assert!(!ABC.contains_key(k));
        assert_eq!(EMPTY.get(k), None);
    }
}

#[test]
#[should_panic(expected = "zuk::FastMap: no entry found for key")]
fn index_panics_on_missing_key() {
    let _ = ABC["d"];
}

#[test]
fn sizes_iteration_and_debug() {
    const LEN: usize = ABC_CONST.len();
    const IS_EMPTY: bool = ABC_CONST.is_empty();
    assert_eq!((LEN, IS_EMPTY), (3, false));
    assert_eq!((EMPTY.len(), EMPTY.is_empty()), (0, true));
    assert_eq!(ABC.keys().copied().collect::<Vec<_>>(), ["b", "a", "c"]);
    assert_eq!(ABC.values().copied().collect::<Vec<_>>(), [2, 1, 3]);
    assert_eq!(ABC.entries().next_back(), Some((&"c", &3)));
    assert_eq!((&ABC).into_iter().len(), 3);
    assert_eq!(format!("{ABC:?}"), r#"{"b": 2, "a": 1, "c": 3}"#);
    assert_eq!(format!("{EMPTY:?}"), "{}");

    static SET: FastSet<&'static str> = FastSet {
        map: FastMap {
            seed: 3213172566270843353u64,
            pilots: Slice::Static(&[3u64]),
            tags: Slice::Static(&[216u8, 40u8, 202u8]),
            entries: Slice::Static(&[("b", ()), ("a", ()), ("c", ())]),
        },
    };
    const NONE: FastSet<u8> = FastSet {
        map: FastMap {
            seed: 0,
            pilots: Slice::Static(&[]),
            tags: Slice::Static(&[]),
            entries: Slice::Static(&[]),
        },
    };
    assert!(SET.contains("a") && !SET.contains("d"));
    assert_eq!(SET.get_key(String::from("b").as_str()), Some(&"b"));
    assert_eq!(
        (SET.len(), SET.is_empty(), NONE.is_empty()),
        (3, false, true)
    );
    assert_eq!(SET.iter().copied().collect::<Vec<_>>(), ["b", "a", "c"]);
    assert_eq!((&SET).into_iter().next_back(), Some(&"c"));
    assert_eq!(format!("{SET:?}"), r#"{"b", "a", "c"}"#);
    assert!(!NONE.contains(&1));
}

/// One bucket under pilot 0: a seed under which the keys land in distinct
/// slots, and the entries in slot order with their tags, so that typed
/// tables can be built without the generator.
fn layout<K: ZukHash + Copy + 'static>(keys: &[K]) -> FastMap<K, usize> {
    let n = keys.len() as u32;
    'search: for seed in 0u64.. {
        let mut slots: Vec<Option<(K, usize)>> = vec![None; keys.len()];
        let mut tags = vec![0u8; keys.len()];
        for (i, k) in keys.iter().enumerate() {
            let h = k.zuk_fast_hash(seed);
            let s = slot(h, 0, n) as usize;
            if slots[s].is_some() {
                continue 'search;
            }
            slots[s] = Some((*k, i));
            tags[s] = tag(h);
        }
        return FastMap {
            seed,
            pilots: Slice::Static(&[0]),
            tags: Slice::Static(Vec::leak(tags)),
            entries: Slice::Static(Vec::leak(slots.into_iter().map(Option::unwrap).collect())),
        };
    }
    unreachable!()
}

#[test]
fn typed_and_borrowed_keys() {
    fn check<K: ZukHash + KeyEq<K> + Copy + 'static>(keys: &[K], absent: &[K]) {
        let map = layout(keys);
        for (i, k) in keys.iter().enumerate() {
            assert_eq!(map.get(k), Some(&i));
        }
        for k in absent {
            assert_eq!(map.get(k), None);
        }
    }
    check(&['a', 'é', '\u{1F600}', '\0'], &['b', 'A']);
    check(&[true], &[false]);
    check(&[1u8, 97, 255], &[0, 2]);
    check(&[-1i8, i8::MIN, 0], &[1, i8::MAX]);
    check(&[1u16, 500], &[2]);
    check(&[-5i32, 7, i32::MAX], &[5]);
    check(&[u64::MAX, 0, 1 << 40], &[2]);
    check(&[i64::MIN, -1], &[1]);
    check(&[u128::MAX, 1, 1 << 64], &[2, 1 << 65]);
    check(&[i128::MIN, -1, 1], &[0]);
    check(
        &["", "a", "sixteen bytes ok", "more than sixteen bytes"],
        &["b", "more than sixteen bytez"],
    );

    // Byte keys as byte strings, arrays and slices, each found by every form.
    let forms: [&'static [u8; 2]; 3] = [b"ab", b"\0\xff", b"zz"];
    let strings = layout(&forms);
    let arrays = layout(&forms.map(|b| *b));
    let slices = layout(&forms.map(|b| &b[..]));
    for (i, b) in forms.iter().enumerate() {
        let owned: Vec<u8> = b.to_vec();
        let as_array: [u8; 2] = [owned[0], owned[1]];
        for found in [
            strings.get(*b),
            strings.get(&as_array),
            strings.get(&owned[..]),
        ] {
            assert_eq!(found, Some(&i));
        }
        for found in [
            arrays.get(*b),
            arrays.get(&as_array),
            arrays.get(&owned[..]),
        ] {
            assert_eq!(found, Some(&i));
        }
        for found in [
            slices.get(*b),
            slices.get(&as_array),
            slices.get(&owned[..]),
        ] {
            assert_eq!(found, Some(&i));
        }
    }
    for miss in [&b"ba"[..], b"a", b"abc", b""] {
        assert_eq!(
            (strings.get(miss), arrays.get(miss), slices.get(miss)),
            (None, None, None)
        );
    }
}

/// A query type of another crate, hashed through `zuk_hash` alone.
struct Upper<'a>(&'a str);

impl ZukHash for Upper<'_> {
    fn zuk_hash(&self, state: &mut Hasher) {
        for c in self.0.chars() {
            let mut buf = [0; 4];
            state.write(c.to_ascii_lowercase().encode_utf8(&mut buf).as_bytes());
        }
    }
}

impl KeyEq<Upper<'_>> for &str {
    fn key_eq(&self, query: &Upper<'_>) -> bool {
        self.eq_ignore_ascii_case(query.0) && self.bytes().all(|b| !b.is_ascii_uppercase())
    }
}

#[test]
fn queries_of_other_types_find_their_keys_in_both_families() {
    static SIP: Map<&'static str, u32> = Map {
        key: 3558916427560184125u64,
        disps: Slice::Static(&[(0u32, 0u32)]),
        entries: Slice::Static(&[("a", 1), ("b", 2), ("c", 3)]),
    };
    let long = layout(&["a much longer key than sixteen bytes", "x"]);
    for (q, v) in [("A", 1), ("b", 2), ("C", 3)] {
        assert_eq!(ABC.get(&Upper(q)), Some(&v), "{q}");
        assert_eq!(SIP.get(&Upper(q)), Some(&v), "{q}");
    }
    assert_eq!(ABC.get(&Upper("D")), None);
    assert_eq!(
        long.get(&Upper("A MUCH LONGER KEY THAN SIXTEEN BYTES")),
        Some(&0)
    );
}

#[test]
fn inconsistent_maps_find_only_their_own_keys_and_never_panic() {
    // The fields are public, so any of these can be written by hand; none
    // follows the rules for its keys.
    static ENTRIES: &[(&str, u32)] = &[("b", 2), ("a", 1), ("c", 3)];
    static SHUFFLED: &[(&str, u32)] = &[("a", 1), ("b", 2), ("c", 3)];
    let map = |seed,
               pilots: &'static [u64],
               tags: &'static [u8],
               entries: &'static [(&'static str, u32)]| FastMap {
        seed,
        pilots: Slice::Static(pilots),
        tags: Slice::Static(tags),
        entries: Slice::Static(entries),
    };
    let maps = [
        // No pilots, no tags, no entries, or none of them.
        map(ABC.seed, &[], &ABC.tags, ENTRIES),
        map(ABC.seed, &ABC.pilots, &[], ENTRIES),
        map(ABC.seed, &ABC.pilots, &ABC.tags, &[]),
        map(0, &[], &[], &[]),
        // Fewer tags than entries, tags that do not match, another seed,
        // entries out of slot order.
        map(ABC.seed, &ABC.pilots, &ABC.tags[..1], ENTRIES),
        map(ABC.seed, &ABC.pilots, &[0, 0, 0], ENTRIES),
        map(ABC.seed ^ 1, &ABC.pilots, &ABC.tags, ENTRIES),
        map(ABC.seed, &ABC.pilots, &ABC.tags, SHUFFLED),
        // Pilots at the extremes, and far more buckets than entries.
        map(ABC.seed, &[u64::MAX], &ABC.tags, ENTRIES),
        map(ABC.seed, &[u64::MAX; 1000], &[0xff; 1000], ENTRIES),
        map(u64::MAX, &[0, 1, 2], &[1, 2, 3, 4, 5, 6, 7], ENTRIES),
    ];
    let queries = ["a", "b", "c", "", "d", "abc", "k1", "k22"];
    let mut found = 0;
    for (i, m) in maps.iter().enumerate() {
        for q in queries {
            let entry = m.get_entry(q);
            // Whatever the layout, a lookup returns no entry but the one
            // whose key it was given.
            assert!(entry.map_or(true, |(k, _)| *k == q), "map {i}, {q:?}");
            assert_eq!(m.get(q).is_some(), entry.is_some());
            assert_eq!(m.contains_key(q), entry.is_some());
            found += entry.is_some() as usize;
        }
    }
    // Some keys still land on themselves, so both outcomes are exercised.
    assert!(found > 0);

    static SET: FastSet<u8> = FastSet {
        map: FastMap {
            seed: 5,
            pilots: Slice::Static(&[1, u64::MAX]),
            tags: Slice::Static(&[0, 0xff]),
            entries: Slice::Static(&[(1, ()), (2, ())]),
        },
    };
    for b in 0..=255u8 {
        assert!(!SET.contains(&b) || b == 1 || b == 2, "{b}");
    }
}

/// A one-slot table holding `key`, with the tag of `query`, so that the
/// lookup of `query` reaches the key compare.
fn one_slot<K: 'static>(key: K, query: &(impl ZukHash + ?Sized)) -> FastMap<K, ()> {
    let seed = 7;
    FastMap {
        seed,
        pilots: Slice::Static(&[0]),
        tags: Slice::Static(Vec::leak(vec![tag(query.zuk_fast_hash(seed))])),
        entries: Slice::Static(Vec::leak(vec![(key, ())])),
    }
}

#[test]
fn text_and_byte_keys_compare_every_byte() {
    for len in 0..=40usize {
        let key: String = (0..len)
            .map(|i| (b'a' + (i * 7 % 26) as u8) as char)
            .collect();
        let key: &'static str = Box::leak(key.into_boxed_str());
        let mut queries = vec![(key.to_string(), true), (format!("{key}a"), false)];
        if len > 0 {
            queries.push((key[1..].to_string(), false));
        }
        for i in 0..len {
            let mut q = key.as_bytes().to_vec();
            q[i] ^= 0x20;
            queries.push((String::from_utf8(q).unwrap(), false));
        }
        for (q, found) in &queries {
            let text = one_slot(key, q.as_str());
            let bytes = one_slot(key.as_bytes(), q.as_bytes());
            let array = one_slot(key.as_bytes(), &q.as_bytes().to_vec()[..]);
            assert_eq!(text.contains_key(q.as_str()), *found, "{key:?} by {q:?}");
            assert_eq!(bytes.contains_key(q.as_bytes()), *found, "{key:?} by {q:?}");
            assert_eq!(array.contains_key(q.as_bytes()), *found, "{key:?} by {q:?}");
        }
    }
}
