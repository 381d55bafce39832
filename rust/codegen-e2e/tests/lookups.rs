//! Every key of the generated tables is found with its value, and keys that
//! were not given are not.

use zuk_codegen_e2e::keys::{int_key, text_key, LARGE};
use zuk_codegen_e2e::large::{MAP, SET};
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
