//! Every key of the generated tables is found with its value, and keys that
//! were not given are not.

use zuk_codegen_e2e::keys::{int_key, text_key, LARGE};
use zuk_codegen_e2e::large::{MAP, ORDERED, SET};
use zuk_codegen_e2e::typed;

#[test]
fn every_key_of_the_large_map() {
    assert_eq!(MAP.len(), LARGE as usize);
    for i in 0..LARGE {
        let key = text_key(i);
        assert_eq!(MAP.get(key.as_str()), Some(&i), "key {:?}", key);
    }
    for i in LARGE..LARGE + 10_000 {
        assert_eq!(MAP.get(text_key(i).as_str()), None);
    }
}

#[test]
fn every_key_of_the_large_set() {
    assert_eq!(SET.len(), LARGE as usize);
    for i in 0..LARGE {
        assert!(SET.contains(&int_key(i)), "key {}", i);
    }
    for i in LARGE..LARGE + 10_000 {
        assert!(!SET.contains(&int_key(i)));
    }
}

#[test]
fn every_key_of_the_large_ordered_map_in_its_place() {
    // Entries in source order and an index per slot, at this size.
    assert_eq!(ORDERED.len(), LARGE as usize);
    assert_eq!(ORDERED.indices.len(), LARGE as usize);
    assert!(ORDERED.order.is_empty() && ORDERED.positions.is_empty());
    for i in 0..LARGE {
        let key = int_key(i);
        assert_eq!(
            ORDERED.get_full(&key),
            Some((i as usize, &key, &i)),
            "key {}",
            key
        );
        assert_eq!(ORDERED.get_index(i as usize), Some((&key, &i)));
    }
    assert!(ORDERED.keys().copied().eq((0..LARGE).map(int_key)));
    assert!(ORDERED.values().rev().copied().eq((0..LARGE).rev()));
    assert_eq!(ORDERED.last(), Some((&int_key(LARGE - 1), &(LARGE - 1))));
    for i in LARGE..LARGE + 10_000 {
        assert_eq!(ORDERED.get_index_of(&int_key(i)), None);
    }
}

#[test]
fn keys_given_as_values_read_back() {
    for b in 0..=255u8 {
        assert_eq!(typed::BYTES.get(&[b][..]), Some(&u32::from(b)));
        assert_eq!(
            typed::BYTES.get(&[b'x', b, b'"', b'\\'][..]),
            Some(&(256 + u32::from(b)))
        );
        assert_eq!(typed::ARRAYS.get(&[b, 255 - b]), Some(&u32::from(b)));
    }
    assert_eq!(typed::BYTES.get(&b""[..]), Some(&512));
    assert_eq!(typed::BYTES.len(), 513);
    for (i, c) in typed::CHAR_KEYS.iter().enumerate() {
        assert_eq!(typed::CHARS.get(c), Some(&(i as u32)), "char {:?}", c);
    }
    for v in typed::INT_KEYS {
        assert!(typed::INTS.contains(v), "{}", v);
    }
    assert_eq!(typed::FLAGS[&true], 1);
    assert_eq!(typed::FLAGS[&false], 0);
}
