//! The derive-kind registrations of every family: the body travels packed
//! inside an item, the derive hands back
//! `macro_rules! proc_macro_call... { () => { TABLE } }`, and the caller
//! invokes that macro.

use zuk::{FastMap, FastSet, IgnoreAsciiCase, Map, OrderedMap, OrderedSet, Set};
use zuk_e2e::{check_absent, check_map, check_set, Lookup};

/// Packs a body the way the derive protocol expects it: the fifth tree of
/// the item holds the variant whose discriminant carries the body in the
/// third tree of `stringify!(...)`.
macro_rules! via_derive {
    ($derive:path; $($body:tt)*) => {{
        #[derive($derive)]
        #[allow(dead_code)]
        enum ZukInput {
            Value = (stringify!($($body)*), 0).1,
        }
        proc_macro_call!()
    }};
}

macro_rules! map_via_derive {
    ($($body:tt)*) => { via_derive!(zuk::_expr_shim_zuk_map; $($body)*) };
}

macro_rules! set_via_derive {
    ($($body:tt)*) => { via_derive!(zuk::_expr_shim_zuk_set; $($body)*) };
}

macro_rules! fast_map_via_derive {
    ($($body:tt)*) => { via_derive!(zuk::_expr_shim_zuk_fast_map; $($body)*) };
}

macro_rules! fast_set_via_derive {
    ($($body:tt)*) => { via_derive!(zuk::_expr_shim_zuk_fast_set; $($body)*) };
}

macro_rules! ordered_map_via_derive {
    ($($body:tt)*) => { via_derive!(zuk::_expr_shim_zuk_ordered_map; $($body)*) };
}

macro_rules! ordered_set_via_derive {
    ($($body:tt)*) => { via_derive!(zuk::_expr_shim_zuk_ordered_set; $($body)*) };
}

static COLOURS: Map<&'static str, u32> = map_via_derive! {
    "red" => 0xff0000,
    "green" => 0x00ff00,
    "blue" => 0x0000ff,
    "white" => 0xffffff,
    "black" => 0,
    "orange" => 0xffa500,
    "purple" => 0x800080,
};

static PRIMES: Set<u16> = set_via_derive! { 2u16, 3u16, 5u16, 7u16, 11u16, 13u16, 65521u16 };

static FAST_COLOURS: FastMap<&'static str, u32> = fast_map_via_derive! {
    "red" => 0xff0000,
    "green" => 0x00ff00,
    "blue" => 0x0000ff,
    "white" => 0xffffff,
    "black" => 0,
    "orange" => 0xffa500,
    "purple" => 0x800080,
};

static FAST_PRIMES: FastSet<u16> =
    fast_set_via_derive! { 2u16, 3u16, 5u16, 7u16, 11u16, 13u16, 65521u16 };

#[test]
fn derive_map_and_set() {
    let colours = [
        ("red", 0xff0000),
        ("green", 0x00ff00),
        ("blue", 0x0000ff),
        ("white", 0xffffff),
        ("black", 0),
        ("orange", 0xffa500),
        ("purple", 0x800080),
    ];
    check_map(&COLOURS, &colours);
    check_map(&FAST_COLOURS, &colours);
    check_absent(&COLOURS, &["Red", "gree", "blues", ""]);
    check_absent(&FAST_COLOURS, &["Red", "gree", "blues", ""]);
    check_set(&PRIMES, &[2, 3, 5, 7, 11, 13, 65521]);
    check_set(&FAST_PRIMES, &[2, 3, 5, 7, 11, 13, 65521]);
    for n in [0u16, 1, 4, 9, 65535] {
        assert!(!PRIMES.contains(&n), "{} is not prime", n);
        assert!(!FAST_PRIMES.contains(&n), "{} is not prime", n);
    }
}

#[test]
fn derive_and_function_like_give_the_same_table() {
    static DIRECT: Map<&'static str, u32> = zuk::zuk_map! {
        "red" => 0xff0000,
        "green" => 0x00ff00,
        "blue" => 0x0000ff,
        "white" => 0xffffff,
        "black" => 0,
        "orange" => 0xffa500,
        "purple" => 0x800080,
    };
    assert_eq!(DIRECT.key, COLOURS.key);
    assert_eq!(&*DIRECT.disps, &*COLOURS.disps);
    assert_eq!(&*DIRECT.entries, &*COLOURS.entries);

    static FAST_DIRECT: FastMap<&'static str, u32> = zuk::zuk_fast_map! {
        "red" => 0xff0000,
        "green" => 0x00ff00,
        "blue" => 0x0000ff,
        "white" => 0xffffff,
        "black" => 0,
        "orange" => 0xffa500,
        "purple" => 0x800080,
    };
    assert_eq!(FAST_DIRECT.layout(), FAST_COLOURS.layout());
    assert_eq!(&*FAST_DIRECT.entries, &*FAST_COLOURS.entries);
}

#[test]
fn nested_names_carry_the_count_of_bangs() {
    // "Nested" counts the `!` in the body: one here, so the macro is
    // proc_macro_call_1.
    let flags: Map<u8, bool> = {
        #[derive(zuk::_expr_shim_zuk_map)]
        #[allow(dead_code)]
        enum ZukInput {
            Nested = (stringify!(1u8 => !false, 2u8 => false), 0).1,
        }
        proc_macro_call_1!()
    };
    check_map(&flags, &[(1, true), (2, false)]);

    // A base after "Nested" adds to the count: 2 + 2 = 4. The inner table is
    // a value of the outer one, each with a macro name of its own.
    let outer: Map<char, Map<u8, u8>> = {
        #[derive(zuk::_expr_shim_zuk_map)]
        #[allow(dead_code)]
        enum ZukInput {
            Nested2 = (
                stringify!('a' => zuk::zuk_map! { 1u8 => 10, 2u8 => 20 },
                                  'b' => zuk::zuk_map! {}),
                0,
            )
                .1,
        }
        proc_macro_call_4!()
    };
    assert_eq!(outer.get(&'a').and_then(|m| m.get(&2)), Some(&20));
    assert!(outer.get(&'b').map_or(false, |m| m.is_empty()));
    assert!(outer.get(&'c').is_none());

    // The same through the fast registrations.
    let fast: FastMap<char, FastSet<u8>> = {
        #[derive(zuk::_expr_shim_zuk_fast_map)]
        #[allow(dead_code)]
        enum ZukInput {
            Nested = (
                stringify!('a' => zuk::zuk_fast_set! { 1u8, 2u8 }, 'b' => zuk::zuk_fast_set! {}),
                0,
            )
                .1,
        }
        proc_macro_call_2!()
    };
    assert!(fast[&'a'].contains(&2));
    assert!(fast[&'b'].is_empty());
    assert!(fast.get(&'c').is_none());
}

#[test]
fn ordered_registrations_and_table_options() {
    static STEPS: OrderedMap<&'static str, u8> = ordered_map_via_derive! {
        "fetch" => 1, "build" => 2, "test" => 3,
    };
    static STEPS_DIRECT: OrderedMap<&'static str, u8> = zuk::zuk_ordered_map! {
        "fetch" => 1, "build" => 2, "test" => 3,
    };
    check_map(&STEPS, &[("fetch", 1), ("build", 2), ("test", 3)]);
    assert!(STEPS.keys().eq(["fetch", "build", "test"].iter()));
    assert_eq!(STEPS.layout(), STEPS_DIRECT.layout());
    assert_eq!(&*STEPS.order, &*STEPS_DIRECT.order);
    assert_eq!(&*STEPS.positions, &*STEPS_DIRECT.positions);

    // The option travels in the packed body like any other tokens.
    static TYPES: OrderedSet<IgnoreAsciiCase<&'static str>> = ordered_set_via_derive! {
        #![ignore_ascii_case] "Text", "Image", "Video"
    };
    static FAST_TYPES: FastSet<IgnoreAsciiCase<&'static str>> = fast_set_via_derive! {
        #![ignore_ascii_case] "Text", "Image", "Video"
    };
    assert_eq!(TYPES.get_index_of("IMAGE"), Some(1));
    assert!(FAST_TYPES.contains("vIdEo"));
    assert!(!FAST_TYPES.contains("audio"));
}
