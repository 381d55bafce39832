//! Ordered tables: iteration follows the body for every key kind, and the
//! positions (`get_index`, `get_index_of`, `first`, `last`, `[i]`) agree with
//! it. Lookups are checked as for every family by `check_map`.

use zuk::{OrderedMap, OrderedSet, Slice};
use zuk_e2e::{check_absent, check_map, check_not_in, check_positions, check_set};

/// Asserts that the map iterates exactly `expected`, in that order, by every
/// iterator and from both ends, and that lookups and positions agree.
fn check_order<K, V>(map: &OrderedMap<K, V>, expected: &[(K, V)])
where
    K: zuk::KeyEq<K> + zuk::ZukHash + PartialEq + core::fmt::Debug + 'static,
    V: PartialEq + core::fmt::Debug + 'static,
{
    let entries: Vec<(&K, &V)> = map.entries().collect();
    let want: Vec<(&K, &V)> = expected.iter().map(|(k, v)| (k, v)).collect();
    assert_eq!(entries, want);
    assert!(map.keys().eq(expected.iter().map(|e| &e.0)));
    assert!(map.values().eq(expected.iter().map(|e| &e.1)));
    assert!(map.keys().rev().eq(expected.iter().rev().map(|e| &e.0)));
    assert!(map.into_iter().eq(want.iter().copied()));
    for (i, (k, _)) in expected.iter().enumerate() {
        assert_eq!(map.get_index_of(k), Some(i), "{:?}", k);
    }
    check_map(map, expected);
    check_positions(map);
}

static STRS: OrderedMap<&str, u8> = zuk::zuk_ordered_map! {
    "zebra" => 0, "apple" => 1, "" => 2, "mango" => 3, "a longer key than sixteen bytes" => 4,
    "日本" => 5, "b" => 6,
};
static BYTES: OrderedMap<&[u8], u8> = zuk::zuk_ordered_map! {
    b"\xff" => 0, b"" => 1, b"GIF8" => 2, b"\x00\x01" => 3, b"\x89PNG\r\n\x1a\n" => 4,
};
static ARRAYS: OrderedMap<[u8; 2], u8> = zuk::zuk_ordered_map! {
    [9u8, 9] => 0, [97u8, 98] => 1, [0u8, 0] => 2,
};
static CHARS: OrderedMap<char, u8> =
    zuk::zuk_ordered_map! { 'z' => 0, 'é' => 1, 'a' => 2, '🦀' => 3 };
static BOOLS: OrderedMap<bool, u8> = zuk::zuk_ordered_map! { true => 0, false => 1 };

#[test]
fn text_byte_char_and_bool_keys_keep_their_order() {
    check_order(
        &STRS,
        &[
            ("zebra", 0),
            ("apple", 1),
            ("", 2),
            ("mango", 3),
            ("a longer key than sixteen bytes", 4),
            ("日本", 5),
            ("b", 6),
        ],
    );
    check_absent(&STRS, &["Zebra", "a", "日"]);
    check_order(
        &BYTES,
        &[
            (&b"\xff"[..], 0),
            (b"", 1),
            (b"GIF8", 2),
            (&[0, 1], 3),
            (b"\x89PNG\r\n\x1a\n", 4),
        ],
    );
    check_order(&ARRAYS, &[([9, 9], 0), (*b"ab", 1), ([0, 0], 2)]);
    check_order(&CHARS, &[('z', 0), ('é', 1), ('a', 2), ('🦀', 3)]);
    check_order(&BOOLS, &[(true, 0), (false, 1)]);
    assert_eq!(BYTES.get_index_of(b"GIF8"), Some(2));
    assert_eq!(ARRAYS.get_index_of(&b"ab"[..]), Some(1));
}

/// One ordered map per integer type, its keys in descending, then mixed
/// order, so that no order of the hash or of the values can pass for the
/// body's.
macro_rules! integer_order {
    ($($name:ident: $t:ty = [$($k:expr),*];)*) => {$(
        #[test]
        fn $name() {
            static MAP: OrderedMap<$t, usize> = zuk::zuk_ordered_map! { $($k => 0),* };
            let keys: &[$t] = &[$($k),*];
            let expected: Vec<($t, usize)> = keys.iter().map(|&k| (k, 0)).collect();
            check_order(&MAP, &expected);
        }
    )*};
}

integer_order! {
    order_u8: u8 = [255u8, 7u8, 0u8, 128u8];
    order_i8: i8 = [127i8, -1i8, -128i8, 0i8];
    order_u16: u16 = [65535u16, 1u16, 300u16];
    order_i16: i16 = [-300i16, 300i16, -32768i16];
    order_u32: u32 = [4_000_000_000u32, 3u32, 70_000u32];
    order_i32: i32 = [2147483647i32, -5i32, 0i32, -2147483648i32];
    order_u64: u64 = [18446744073709551615u64, 0u64, 1099511627776u64];
    order_i64: i64 = [-1i64, -9223372036854775808i64, 42i64];
    order_u128: u128 = [340282366920938463463374607431768211455u128, 18446744073709551616u128, 5u128];
    order_i128: i128 = [-170141183460469231731687303715884105728i128, -1i128, 1267650600228229401496703205376i128];
}

#[test]
fn many_keys_keep_their_order() {
    // Enough keys for many buckets: the source order is a permutation of
    // the slots, not the identity.
    static MANY: OrderedMap<u16, u16> = zuk::zuk_ordered_map! {
        900u16 => 0, 17u16 => 1, 4u16 => 2, 65000u16 => 3, 256u16 => 4, 1u16 => 5, 77u16 => 6,
        5000u16 => 7, 31u16 => 8, 8u16 => 9, 12345u16 => 10, 600u16 => 11, 2u16 => 12, 99u16 => 13,
        40000u16 => 14, 3u16 => 15, 1024u16 => 16, 55u16 => 17, 700u16 => 18, 13u16 => 19,
    };
    let keys = [
        900, 17, 4, 65000, 256, 1, 77, 5000, 31, 8, 12345, 600, 2, 99, 40000, 3, 1024, 55, 700, 13,
    ];
    let expected: Vec<(u16, u16)> = keys.iter().zip(0..).map(|(&k, i)| (k, i)).collect();
    check_order(&MANY, &expected);
    assert_ne!(
        MANY.order.iter().map(|&i| i as usize).collect::<Vec<_>>(),
        (0..20).collect::<Vec<_>>(),
        "the slots hold the entries in another order than the body's"
    );
    assert_eq!(MANY[19], 19);
    assert_eq!(MANY[&40000], 14);

    // Over 65,536 entries the macros write the other layout of the same
    // table: entries in source order, the entry of each slot in `indices`.
    // Built here from the small one, it must read alike.
    let entries: Vec<(u16, u16)> = MANY
        .order
        .iter()
        .map(|&s| MANY.entries[s as usize])
        .collect();
    let indices: Vec<u32> = MANY.positions.iter().map(|&p| u32::from(p)).collect();
    let wide: OrderedMap<u16, u16> = OrderedMap {
        order: Slice::Static(&[]),
        positions: Slice::Static(&[]),
        indices: Slice::Static(Vec::leak(indices)),
        entries: Slice::Static(Vec::leak(entries)),
        ..MANY
    };
    check_order(&wide, &expected);
    assert_eq!((wide[19], wide[&40000]), (19, 14));

    // Positions past the entries, in a table no macro built, find nothing
    // and are passed over.
    let broken: OrderedMap<u16, u16> = OrderedMap {
        order: Slice::Static(&[0, 400, 1]),
        positions: Slice::Static(&[7]),
        ..MANY
    };
    assert_eq!(broken.entries().count(), 2);
    assert_eq!(broken.get_index(1), None);
    assert_eq!(broken.get_index_of(&MANY.entries[1].0), None);
}

static STEPS: OrderedSet<&str> = zuk::zuk_ordered_set! { "fetch", "configure", "build", "test" };
static EMPTY: OrderedSet<u8> = zuk::zuk_ordered_set! {};

#[test]
fn sets_keep_their_order() {
    check_set(&STEPS, &["fetch", "configure", "build", "test"]);
    assert!(STEPS
        .iter()
        .eq(["fetch", "configure", "build", "test"].iter()));
    assert_eq!(STEPS.get_index(2), Some(&"build"));
    assert_eq!(STEPS.get_index_of("test"), Some(3));
    assert_eq!(
        (STEPS.first(), STEPS.last()),
        (Some(&"fetch"), Some(&"test"))
    );
    assert_eq!(
        format!("{:?}", STEPS),
        r#"{"fetch", "configure", "build", "test"}"#
    );
    check_not_in(&STEPS, &["install", "Build"]);
    check_set(&EMPTY, &[]);
    assert_eq!((EMPTY.first(), EMPTY.get_index(0)), (None, None));
}

#[test]
fn debug_and_empty_maps() {
    static EMPTY_MAP: OrderedMap<&str, u8> = zuk::zuk_ordered_map! {};
    assert_eq!(format!("{:?}", STRS.get_index(0)), r#"Some(("zebra", 0))"#);
    assert!(format!("{:?}", CHARS).starts_with("{'z': 0, 'é': 1"));
    assert_eq!((EMPTY_MAP.first(), EMPTY_MAP.last()), (None, None));
    assert_eq!(EMPTY_MAP.get_index_of("x"), None);
    check_order(&EMPTY_MAP, &[]);
}

#[test]
#[should_panic(expected = "zuk::OrderedMap: index out of bounds")]
fn index_past_the_end_panics() {
    let _ = BOOLS[2];
}
