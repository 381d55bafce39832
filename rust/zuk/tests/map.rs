use zuk::{displace, hash, Map, Set, Slice};

// Tables laid out by the generator for these keys.

static ABC: Map<&'static str, u32> = Map {
    key: 3558916427560184125u64,
    disps: Slice::Static(&[(0u32, 0u32)]),
    entries: Slice::Static(&[("a", 1), ("b", 2), ("c", 3)]),
};

const K_SLOTS: [usize; 23] = [
    19, 22, 12, 20, 9, 13, 16, 14, 15, 2, 11, 7, 1, 3, 5, 17, 21, 18, 0, 8, 6, 4, 10,
];

static K23: Map<&'static str, usize> = Map {
    key: 732231254413039614u64,
    disps: Slice::Static(&[
        (1u32, 0u32),
        (7u32, 17u32),
        (3u32, 19u32),
        (19u32, 21u32),
        (8u32, 14u32),
    ]),
    entries: Slice::Static(&[
        ("k19", 19),
        ("k22", 22),
        ("k12", 12),
        ("k20", 20),
        ("k9", 9),
        ("k13", 13),
        ("k16", 16),
        ("k14", 14),
        ("k15", 15),
        ("k2", 2),
        ("k11", 11),
        ("k7", 7),
        ("k1", 1),
        ("k3", 3),
        ("k5", 5),
        ("k17", 17),
        ("k21", 21),
        ("k18", 18),
        ("k0", 0),
        ("k8", 8),
        ("k6", 6),
        ("k4", 4),
        ("k10", 10),
    ]),
};

const ABC_CONST: Map<&str, u32> = Map {
    key: 3558916427560184125u64,
    disps: Slice::Static(&[(0u32, 0u32)]),
    entries: Slice::Static(&[("a", 1), ("b", 2), ("c", 3)]),
};

static EMPTY: Map<&'static str, u32> = Map {
    key: 3213172566270843353u64,
    disps: Slice::Static(&[]),
    entries: Slice::Static(&[]),
};

/// Recomputes each entry's slot from the hash, so a mistyped table fails
/// here rather than as a confusing lookup miss.
fn assert_slot_rule<V>(map: &Map<&'static str, V>) {
    for (slot, (k, _)) in map.entries().enumerate() {
        let h = hash(*k, map.key);
        let (d1, d2) = map.disps[(h.g % map.disps.len() as u32) as usize];
        assert_eq!(
            displace(h.f1, h.f2, d1, d2) % map.len() as u32,
            slot as u32,
            "{k}"
        );
    }
}

#[test]
fn hand_tables_follow_the_slot_rule() {
    assert_slot_rule(&ABC);
    assert_slot_rule(&K23);
    for (slot, &i) in K_SLOTS.iter().enumerate() {
        assert_eq!(*K23.entries[slot].0, *format!("k{i}"));
    }
}

#[test]
fn every_key_is_found() {
    for (i, k) in ["a", "b", "c"].iter().enumerate() {
        let v = i as u32 + 1;
        assert_eq!(ABC.get(*k), Some(&v));
        assert_eq!(ABC.get(k), Some(&v), "by &&str");
        assert_eq!(ABC.get_key(*k), Some(k));
        assert_eq!(ABC.get_entry(*k), Some((k, &v)));
        assert!(ABC.contains_key(*k));
        assert_eq!(ABC[*k], v);
        assert_eq!(ABC_CONST.get(*k), Some(&v));
    }
    for i in 0..23 {
        let k = format!("k{i}");
        // A String's contents, not a literal: lookups take any &str.
        assert_eq!(K23.get(k.as_str()), Some(&i), "{k}");
        assert_eq!(K23[k.as_str()], i);
        assert_eq!(K23.get_key(k.as_str()).copied(), Some(k.as_str()));
    }
}

#[test]
fn absent_keys_are_not_found() {
    for k in ["", "d", "A", "ab", "a\0", "k23", "k", "k01", "K1", " k1"] {
        assert_eq!(ABC.get(k), None, "{k:?}");
        assert_eq!(K23.get(k), None, "{k:?}");
        assert!(!K23.contains_key(k));
        assert_eq!(K23.get_entry(k), None);
    }
    for k in ["", "a", "k0"] {
        assert_eq!(EMPTY.get(k), None);
        assert!(!EMPTY.contains_key(k));
    }
}

#[test]
#[should_panic(expected = "no entry found for key")]
fn index_panics_on_missing_key() {
    let _ = K23["k23"];
}

#[test]
fn sizes_and_iteration_order() {
    assert_eq!((ABC.len(), ABC.is_empty()), (3, false));
    assert_eq!((EMPTY.len(), EMPTY.is_empty()), (0, true));
    const ABC_LEN: usize = ABC_CONST.len();
    const ABC_EMPTY: bool = ABC_CONST.is_empty();
    assert_eq!((ABC_LEN, ABC_EMPTY), (3, false));
    assert_eq!(K23.len(), 23);

    let keys: Vec<&str> = K23.keys().copied().collect();
    let expect: Vec<String> = K_SLOTS.iter().map(|i| format!("k{i}")).collect();
    assert_eq!(keys, expect);
    let values: Vec<usize> = K23.values().copied().collect();
    assert_eq!(values, K_SLOTS);
    let pairs: Vec<(&&str, &usize)> = (&K23).into_iter().collect();
    assert_eq!(pairs.len(), 23);
    assert_eq!(pairs[0], (&"k19", &19));
    assert_eq!(K23.entries().len(), 23);
    assert_eq!(K23.entries().next_back(), Some((&"k10", &10)));
    assert_eq!(EMPTY.entries().next(), None);
    let mut n = 0;
    for (k, v) in &ABC {
        assert_eq!(ABC[*k], *v);
        n += 1;
    }
    assert_eq!(n, 3);
}

#[test]
fn debug_output() {
    assert_eq!(format!("{ABC:?}"), r#"{"a": 1, "b": 2, "c": 3}"#);
    assert_eq!(format!("{EMPTY:?}"), "{}");
    assert_eq!(format!("{:?}", ABC.keys()), r#"["a", "b", "c"]"#);
    let set = Set {
        map: Map {
            key: 1u64,
            disps: Slice::Static(&[(0u32, 0u32)]),
            entries: Slice::Static(&[(1u8, ()), (2u8, ())]),
        },
    };
    assert_eq!(format!("{set:?}"), "{1, 2}");
}

/// A one-bucket table with zero displacements: slot = f2 % n. Finds a
/// hash key under which the given keys land in distinct slots and returns
/// the entries in slot order, so typed tables can be built without the
/// generator.
fn layout<K: zuk::ZukHash + Copy>(keys: &[K]) -> (u64, Vec<(K, usize)>) {
    let n = keys.len() as u32;
    'search: for hk in 0u64.. {
        let mut slots: Vec<Option<(K, usize)>> = vec![None; keys.len()];
        for (i, k) in keys.iter().enumerate() {
            let h = hash(k, hk);
            let s = (displace(h.f1, h.f2, 0, 0) % n) as usize;
            if slots[s].is_some() {
                continue 'search;
            }
            slots[s] = Some((*k, i));
        }
        return (hk, slots.into_iter().map(Option::unwrap).collect());
    }
    unreachable!()
}

fn leak<K: 'static, V: 'static>(key: u64, entries: Vec<(K, V)>) -> Map<K, V> {
    Map {
        key,
        disps: Slice::Static(&[(0, 0)]),
        entries: Slice::Static(Vec::leak(entries)),
    }
}

#[test]
fn byte_keys_accept_every_byte_form() {
    let forms: [&'static [u8; 2]; 3] = [b"ab", b"\0\xff", b"zz"];
    let (hk, e) = layout(&forms);
    let strings = leak(hk, e);
    let (hk, e) = layout(&forms.map(|b| *b));
    let arrays = leak(hk, e);
    let (hk, e) = layout(&forms.map(|b| &b[..]));
    let slices = leak(hk, e);

    for (i, b) in forms.iter().enumerate() {
        let owned: Vec<u8> = b.to_vec();
        let as_slice: &[u8] = &owned;
        let as_array: [u8; 2] = [owned[0], owned[1]];
        assert_eq!(strings.get(*b), Some(&i));
        assert_eq!(strings.get(&as_array), Some(&i));
        assert_eq!(strings.get(as_slice), Some(&i));
        assert_eq!(arrays.get(*b), Some(&i));
        assert_eq!(arrays.get(&as_array), Some(&i));
        assert_eq!(arrays.get(as_slice), Some(&i));
        assert_eq!(slices.get(*b), Some(&i));
        assert_eq!(slices.get(as_slice), Some(&i));
        assert_eq!(slices.get(&as_array), Some(&i));
        assert_eq!(strings[as_slice], i);
        assert_eq!(arrays.get_key(as_slice), Some(&as_array));
    }
    for miss in [&b"ba"[..], b"a", b"abc", b""] {
        assert_eq!(strings.get(miss), None);
        assert_eq!(arrays.get(miss), None);
        assert_eq!(slices.get(miss), None);
    }
    assert_eq!(strings.get(b"ac"), None);
    // Unsuffixed elements infer to u8 from the key type.
    assert_eq!(arrays.get(&[97, 99]), None);
    assert_eq!(arrays.get(&[97, 98][..]), Some(&0));
}

#[test]
fn typed_keys() {
    fn check<K: zuk::ZukHash + zuk::KeyEq<K> + Copy + 'static>(keys: &[K], absent: &[K]) {
        let (hk, e) = layout(keys);
        let map = leak(hk, e);
        for (i, k) in keys.iter().enumerate() {
            assert_eq!(map.get(k), Some(&i));
        }
        for k in absent {
            assert_eq!(map.get(k), None);
        }
    }
    // Integer queries infer their type from the key type.
    let (hk, e) = layout(&[5u32, 6]);
    let ints = leak(hk, e);
    assert_eq!(
        (ints.get(&5), ints[&6], ints.contains_key(&7)),
        (Some(&0), 1, false)
    );
    check(&['a', 'é', '\u{1F600}', '\0'], &['b', 'A']);
    check(&[true], &[false]);
    check(&[1u8, 97, 255], &[0, 2]);
    check(&[-1i8, i8::MIN, 0], &[1, i8::MAX]);
    check(&[1u16, 500], &[2]);
    check(&[-5i32, 7, i32::MAX], &[5]);
    check(&[u64::MAX, 0, 1 << 40], &[2]);
    check(&[i64::MIN, -1], &[1]);
    check(&[u128::MAX, 1], &[2]);
    check(&[i128::MIN, -1, 1], &[0]);
}

#[test]
fn mixed_length_byte_strings_coerce_to_slices() {
    // The macro's emitted shape, with the key type annotated as slices.
    static M: Map<&'static [u8], u8> = Map {
        key: 0u64,
        disps: Slice::Static(&[(0u32, 0u32)]),
        entries: Slice::Static(&[(b"a", 1), (b"bcd", 2)]),
    };
    assert_eq!(
        (M.get(b"a"), M.get(&b"bcd"[..]), M.get(b"bc")),
        (Some(&1), Some(&2), None)
    );
}

#[test]
fn sets() {
    static S: Set<&'static str> = Set {
        map: Map {
            key: 3558916427560184125u64,
            disps: Slice::Static(&[(0u32, 0u32)]),
            entries: Slice::Static(&[("a", ()), ("b", ()), ("c", ())]),
        },
    };
    const E: Set<u32> = Set {
        map: Map {
            key: 0u64,
            disps: Slice::Static(&[]),
            entries: Slice::Static(&[]),
        },
    };
    for k in ["a", "b", "c"] {
        assert!(S.contains(k));
        assert_eq!(S.get_key(k), Some(&k));
    }
    assert!(!S.contains("d"));
    assert_eq!(S.get_key("ab"), None);
    assert_eq!((S.len(), S.is_empty()), (3, false));
    assert_eq!((E.len(), E.is_empty()), (0, true));
    assert!(!E.contains(&1));
    assert_eq!(S.iter().copied().collect::<Vec<_>>(), ["a", "b", "c"]);
    assert_eq!((&S).into_iter().next_back(), Some(&"c"));
    assert_eq!(format!("{S:?}"), r#"{"a", "b", "c"}"#);
    assert_eq!(format!("{E:?}"), "{}");
}

#[test]
fn inconsistent_maps_find_only_their_own_keys_and_never_panic() {
    // The fields are public, so any of these can be written by hand; none
    // follows the slot rule for its keys.
    static ENTRIES: &[(&str, u32)] = &[("a", 1), ("b", 2), ("c", 3)];
    static SHUFFLED: &[(&str, u32)] = &[("c", 3), ("a", 1), ("b", 2)];
    let maps = [
        // No buckets, no entries, or neither.
        Map {
            key: ABC.key,
            disps: Slice::Static(&[]),
            entries: Slice::Static(ENTRIES),
        },
        Map {
            key: ABC.key,
            disps: ABC.disps,
            entries: Slice::Static(&[]),
        },
        Map {
            key: 0,
            disps: Slice::Static(&[]),
            entries: Slice::Static(&[]),
        },
        // Displacements that overflow every sum, more buckets than entries,
        // another hash key, entries out of slot order.
        Map {
            key: ABC.key,
            disps: Slice::Static(&[(u32::MAX, u32::MAX)]),
            entries: Slice::Static(ENTRIES),
        },
        Map {
            key: ABC.key,
            disps: Slice::Static(&[(7, 9); 1000]),
            entries: Slice::Static(ENTRIES),
        },
        Map {
            key: ABC.key ^ 1,
            disps: ABC.disps,
            entries: Slice::Static(ENTRIES),
        },
        Map {
            key: ABC.key,
            disps: ABC.disps,
            entries: Slice::Static(SHUFFLED),
        },
        Map {
            key: K23.key,
            disps: K23.disps,
            entries: Slice::Static(ENTRIES),
        },
    ];
    let queries = ["a", "b", "c", "", "d", "abc", "k1", "k22"];
    let mut found = 0;
    for (i, map) in maps.iter().enumerate() {
        for q in queries {
            let entry = map.get_entry(q);
            // Whatever the layout, a lookup returns no entry but the one
            // whose key it was given.
            assert!(entry.map_or(true, |(k, _)| *k == q), "map {i}, {q:?}");
            assert_eq!(map.get(q).is_some(), entry.is_some());
            assert_eq!(map.contains_key(q), entry.is_some());
            found += entry.is_some() as usize;
        }
    }
    // Some keys still land on themselves, so both outcomes are exercised.
    assert!(found > 0);

    static SET: Set<u8> = Set {
        map: Map {
            key: 5,
            disps: Slice::Static(&[(1, 2), (u32::MAX, 0)]),
            entries: Slice::Static(&[(1, ()), (2, ())]),
        },
    };
    for b in 0..=255u8 {
        assert!(!SET.contains(&b) || b == 1 || b == 2, "{b}");
    }
}
