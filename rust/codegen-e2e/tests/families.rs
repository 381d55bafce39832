//! The fast and ordered families through zuk_codegen: for every key kind,
//! and for keys that ignore ASCII case, the table is the one the macros
//! build for the same keys, field for field.

use std::fmt::Debug;

use zuk::{FastMap, FastSet, IgnoreAsciiCase, OrderedMap, OrderedSet};
use zuk_codegen_e2e::families::{generated, macros};

trait Table {
    fn same(&self, other: &Self, name: &str);
}

impl<K: PartialEq + Debug, V: PartialEq + Debug> Table for FastMap<K, V> {
    fn same(&self, other: &Self, name: &str) {
        assert_eq!(self.seed, other.seed, "{}: seed", name);
        assert_eq!(&self.pilots[..], &other.pilots[..], "{}: pilots", name);
        assert_eq!(&self.tags[..], &other.tags[..], "{}: tags", name);
        assert_eq!(&self.entries[..], &other.entries[..], "{}: entries", name);
    }
}

impl<K: PartialEq + Debug, V: PartialEq + Debug> Table for OrderedMap<K, V> {
    fn same(&self, other: &Self, name: &str) {
        assert_eq!(self.seed, other.seed, "{}: seed", name);
        assert_eq!(&self.pilots[..], &other.pilots[..], "{}: pilots", name);
        assert_eq!(&self.tags[..], &other.tags[..], "{}: tags", name);
        assert_eq!(&self.order[..], &other.order[..], "{}: order", name);
        assert_eq!(
            &self.positions[..],
            &other.positions[..],
            "{}: positions",
            name
        );
        assert_eq!(&self.indices[..], &other.indices[..], "{}: indices", name);
        assert_eq!(&self.entries[..], &other.entries[..], "{}: entries", name);
    }
}

impl<K: PartialEq + Debug> Table for FastSet<K> {
    fn same(&self, other: &Self, name: &str) {
        self.map.same(&other.map, name);
    }
}

impl<K: PartialEq + Debug> Table for OrderedSet<K> {
    fn same(&self, other: &Self, name: &str) {
        self.map.same(&other.map, name);
    }
}

macro_rules! for_each_table {
    ($($name:ident,)*) => {
        #[test]
        fn the_macros_build_the_same_tables() {
            $(generated::$name.same(&macros::$name, stringify!($name));)*
        }
    };
}

include!(concat!(env!("OUT_DIR"), "/families_names.rs"));

#[test]
fn generated_tables_that_ignore_case_are_found_in_any_case() {
    let headers = &generated::HEADERS_ORDERED;
    assert_eq!(headers.get("CONTENT-TYPE"), Some(&1));
    assert_eq!(headers.get_index_of("x-forwarded-for"), Some(4));
    assert_eq!(headers.get("ÉTÉ"), None);
    assert_eq!(headers.get("éTé"), Some(&6));
    let keys: Vec<&str> = headers.keys().map(|k| k.0).collect();
    assert_eq!(
        keys,
        [
            "Host",
            "Content-Type",
            "content-length",
            "ACCEPT",
            "X-Forwarded-For",
            "Été",
            "été"
        ]
    );
    assert_eq!(generated::HEADERS_FAST.get("Content-Length"), Some(&2));
    assert!(generated::MAGIC_FAST.contains(b"gif8"));
    assert!(generated::MAGIC_ORDERED.contains(&b"\x89PNG"[..]));
    assert_eq!(
        generated::MAGIC_ORDERED
            .get_index(2)
            .map(|k: &IgnoreAsciiCase<&[u8]>| k.0),
        Some(&b"%Pdf-"[..])
    );
}
