//! For every key kind, zuk_codegen writes the table zuk-gen wrote to the
//! fixture, byte for byte, and it is the table zuk_map!/zuk_set! build for
//! the same keys: the same hash key, displacements and slot order.

use std::fmt::Debug;

use zuk_codegen_e2e::kinds::{generated, macros, GENERATED};

#[test]
fn zuk_codegen_writes_what_zuk_gen_wrote() {
    let fixture = include_str!("../../../tools/tests/fixtures/kinds.rs");
    assert!(
        GENERATED == fixture,
        "zuk_codegen's tables differ from tools/tests/fixtures/kinds.rs"
    );
}

fn same_map<K: PartialEq + Debug, V: PartialEq + Debug>(
    name: &str,
    a: &zuk::Map<K, V>,
    b: &zuk::Map<K, V>,
) {
    assert_eq!(a.key, b.key, "{}: hash key", name);
    assert_eq!(&a.disps[..], &b.disps[..], "{}: displacements", name);
    assert_eq!(
        &a.entries[..],
        &b.entries[..],
        "{}: entries in slot order",
        name
    );
}

trait Table {
    fn same(&self, other: &Self, name: &str);
}

impl<K: PartialEq + Debug, V: PartialEq + Debug> Table for zuk::Map<K, V> {
    fn same(&self, other: &Self, name: &str) {
        same_map(name, self, other);
    }
}

impl<K: PartialEq + Debug> Table for zuk::Set<K> {
    fn same(&self, other: &Self, name: &str) {
        same_map(name, &self.map, &other.map);
    }
}

macro_rules! for_each_kind {
    ($($name:ident,)*) => {
        #[test]
        fn the_macros_build_the_same_tables() {
            $(generated::$name.same(&macros::$name, stringify!($name));)*
        }
    };
}

include!(concat!(env!("OUT_DIR"), "/kinds_names.rs"));
