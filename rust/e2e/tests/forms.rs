//! Where and how the macros are invoked: statics, consts and locals, empty
//! and one-entry bodies, trailing commas, keys forwarded through
//! `macro_rules!`, attributed keys, and the reproducibility of the generated
//! table. Each table is built from one body by both families.

use zuk::{FastMap, FastSet, Map, Set};
use zuk_e2e::{check_absent, check_map, check_not_in, check_set};
use zuk_e2e::{each, maps, sets, Lookup, Maps, Sets};

/// The hash key (or seed) that an empty body gets: the generator's first
/// candidate.
const FIRST_CANDIDATE_KEY: u64 = 3213172566270843353;

static EMPTY_MAP: Maps<&'static str, u8> = maps! {};
static EMPTY_SET: Sets<u32> = sets! {};

#[test]
fn empty_tables() {
    check_map(&EMPTY_MAP, &[]);
    check_absent(&EMPTY_MAP, &["", "a"]);
    check_set(&EMPTY_SET, &[]);
    check_not_in(&EMPTY_SET, &[&0u32, &1]);
    assert_eq!(EMPTY_MAP.0.key, FIRST_CANDIDATE_KEY);
    assert_eq!(EMPTY_SET.0.map.key, FIRST_CANDIDATE_KEY);
    assert_eq!(EMPTY_MAP.1.seed, FIRST_CANDIDATE_KEY);
    assert_eq!(EMPTY_SET.1.map.seed, FIRST_CANDIDATE_KEY);
    assert!(EMPTY_MAP.0.disps.is_empty() && EMPTY_MAP.0.entries.is_empty());
    assert!(EMPTY_MAP.1.pilots.is_empty() && EMPTY_MAP.1.tags.is_empty());
    each!(EMPTY_MAP, |t| assert_eq!(t.entries().next(), None));
    each!(EMPTY_MAP, |t| assert_eq!(format!("{:?}", t), "{}"));
    each!(EMPTY_SET, |t| assert_eq!(format!("{:?}", t), "{}"));
}

static ONE: Maps<u32, &'static str> = maps! { 7u32 => "seven" };
static ONE_TRAILING: Maps<u32, &'static str> = maps! { 7u32 => "seven", };
static ONE_SET: Sets<char> = sets! { 'z' };
static ONE_SET_TRAILING: Sets<char> = sets! { 'z', };

/// Asserts that two tables of one family have the same layout and entries.
fn same_table<
    K: PartialEq + core::fmt::Debug + 'static,
    V: PartialEq + core::fmt::Debug + 'static,
>(
    a: &impl Lookup<K, V>,
    b: &impl Lookup<K, V>,
) {
    assert_eq!(a.layout(), b.layout());
    assert_eq!(
        a.entries().collect::<Vec<_>>(),
        b.entries().collect::<Vec<_>>()
    );
}

#[test]
fn one_entry_and_trailing_comma() {
    check_map(&ONE, &[(7, "seven")]);
    check_absent(&ONE, &[&0u32, &6, &8, &(7 << 8)]);
    assert_eq!(
        (ONE.0.disps.len(), ONE.1.pilots.len(), ONE.1.tags.len()),
        (1, 1, 1)
    );
    check_set(&ONE_SET, &['z']);
    check_not_in(&ONE_SET, &[&'Z', &'y']);
    // A trailing comma changes nothing in the output.
    same_table(&ONE.0, &ONE_TRAILING.0);
    same_table(&ONE.1, &ONE_TRAILING.1);
    same_table(&ONE_SET.0.map, &ONE_SET_TRAILING.0.map);
    same_table(&ONE_SET.1.map, &ONE_SET_TRAILING.1.map);
    each!(ONE, |t| assert_eq!(format!("{:?}", t), r#"{7: "seven"}"#));
    each!(ONE_SET, |t| assert_eq!(format!("{:?}", t), "{'z'}"));
}

const CONST_MAP: Maps<&'static str, i32> = maps! { "x" => -1, "y" => -2, "z" => -3 };
const CONST_SET: Sets<u16> = sets! { 80u16, 443u16, 8080u16 };

#[test]
fn const_items() {
    check_map(&CONST_MAP, &[("x", -1), ("y", -2), ("z", -3)]);
    check_absent(&CONST_MAP, &["w", "X", "xy"]);
    check_set(&CONST_SET, &[80, 443, 8080]);
    check_not_in(&CONST_SET, &[&81u16, &0, &8443]);
    // Usable in other constant expressions.
    const LENS: [usize; 2] = [CONST_MAP.0.len(), CONST_MAP.1.len()];
    const EMPTY: [bool; 2] = [CONST_SET.0.is_empty(), CONST_SET.1.is_empty()];
    assert_eq!(LENS, [3, 3]);
    assert_eq!(EMPTY, [false, false]);
}

#[test]
fn local_bindings() {
    let map: Maps<i64, &str> = maps! { -1i64 => "neg", 0i64 => "zero", 1i64 => "pos" };
    check_map(&map, &[(-1, "neg"), (0, "zero"), (1, "pos")]);
    check_absent(&map, &[&2i64, &-2]);
    let set = sets! { b"ab", b"cd" };
    check_set(&set, &[b"ab", b"cd"]);
    check_not_in(&set, &[&b"ba"[..], b"a"]);
    // The table is `Copy`: a copy looks up the same.
    let copy = map;
    each!(copy, |t| assert_eq!(t.get(&0), Some(&"zero")));
    each!(map, |t| assert_eq!(t.get(&1), Some(&"pos")));
}

macro_rules! map_of_exprs {
    ($($k:expr => $v:expr),* $(,)?) => {
        maps! { $($k => $v),* }
    };
}

macro_rules! map_of_literals {
    ($($k:literal => $v:expr),* $(,)?) => {
        maps! { $($k => $v),* }
    };
}

macro_rules! map_of_negated_literals {
    ($($k:literal => $v:expr),* $(,)?) => {
        maps! { $(-$k => $v),* }
    };
}

macro_rules! map_of_negated_exprs {
    ($($k:expr => $v:expr),* $(,)?) => {
        maps! { $(-$k => $v),* }
    };
}

macro_rules! set_of_exprs {
    ($($k:expr),* $(,)?) => {
        sets! { $($k),* }
    };
}

/// Forwards through a second layer, so that keys arrive in nested
/// invisible groups.
macro_rules! set_twice_forwarded {
    ($($k:expr),* $(,)?) => {
        set_of_exprs! { $($k),* }
    };
}

macro_rules! set_of_tts {
    ($($k:tt)*) => {
        sets! { $($k)* }
    };
}

static FORWARDED_EXPRS: Maps<&'static str, u8> = map_of_exprs! {
    "a" => 1, r"b\" => 2, "\u{e9}" => 3, "" => 4,
};
static FORWARDED_LITERALS: Maps<i16, u8> = map_of_literals! { 5i16 => 1, 0x10i16 => 2, 7i16 => 3 };
static NEGATED_LITERALS: Maps<i16, u8> =
    map_of_negated_literals! { 5i16 => 1, 0x10i16 => 2, 0i16 => 3 };
static NEGATED_EXPRS: Maps<i32, u8> =
    map_of_negated_exprs! { 5i32 => 1, -6i32 => 2, 2147483647i32 => 3 };
static FORWARDED_MIXED: Maps<[u8; 2], char> =
    map_of_exprs! { [1, 2] => 'a', [3u8, 4] => 'b', [0x78, 0x79] => 'c' };
static FORWARDED_SET: Sets<char> = set_twice_forwarded! { 'p', 'q', '\u{1F980}' };
static TT_SET: Sets<u64> = set_of_tts! { 1u64, 2u64, 3u64, };

#[test]
fn keys_through_macro_rules() {
    check_map(&FORWARDED_EXPRS, &[("a", 1), ("b\\", 2), ("é", 3), ("", 4)]);
    check_absent(&FORWARDED_EXPRS, &["A", "b", "e"]);
    check_map(&FORWARDED_LITERALS, &[(5, 1), (16, 2), (7, 3)]);
    check_map(&NEGATED_LITERALS, &[(-5, 1), (-16, 2), (0, 3)]);
    check_absent(&NEGATED_LITERALS, &[&5i16, &16]);
    // `-$k` with `$k = -6i32` is `-(-6i32)`, which is 6.
    check_map(&NEGATED_EXPRS, &[(-5, 1), (6, 2), (-2147483647, 3)]);
    check_absent(&NEGATED_EXPRS, &[&5i32, &-6, &2147483647]);
    check_set(&FORWARDED_SET, &['p', 'q', '🦀']);
    check_not_in(&FORWARDED_SET, &[&'P', &'r']);
    check_set(&TT_SET, &[1, 2, 3]);
    check_map(
        &FORWARDED_MIXED,
        &[([1, 2], 'a'), ([3, 4], 'b'), (*b"xy", 'c')],
    );
}

// Outer attributes and doc comments before a key belong to its literal: the
// key is classified as that literal and emitted with them, so rustc sees a
// doc comment on an expression (and warns, hence the allow).
#[allow(unused_doc_comments)]
static ATTRIBUTED: Maps<&'static str, char> = maps! {
    /// the ampersand
    "amp" => '&',
    #[allow(unused)]
    "lt" => '<',
    /** the greater-than sign */ #[allow(unused)] #[allow(unused_parens)] "gt" => '>',
};
#[allow(unused_doc_comments)]
static ATTRIBUTED_ARRAYS: Sets<[u8; 2]> = sets! {
    #[allow(unused)] [1, 2],
    [#[allow(unused)] 3, /** four */ 4u8],
    /// all bits set, then none
    [0xff, #[allow(unused)] #[allow(unused_parens)] 0],
};
macro_rules! attributed_keys {
    ($(#[$m:meta] $k:expr => $v:expr),* $(,)?) => {
        maps! { $(#[$m] $k => $v),* }
    };
}
static ATTRIBUTED_FORWARDED: Maps<i8, u8> =
    attributed_keys! { #[allow(unused)] -1i8 => 1, #[allow(unused)] 2i8 => 2 };

#[test]
fn attributed_keys() {
    check_map(&ATTRIBUTED, &[("amp", '&'), ("lt", '<'), ("gt", '>')]);
    check_absent(&ATTRIBUTED, &["", "the ampersand", "ampersand"]);
    check_set(&ATTRIBUTED_ARRAYS, &[[1, 2], [3, 4], [255, 0]]);
    check_not_in(&ATTRIBUTED_ARRAYS, &[&[2u8, 1], &[0, 255]]);
    check_map(&ATTRIBUTED_FORWARDED, &[(-1, 1), (2, 2)]);
    // An attribute changes nothing in the table but the tokens it adds.
    let plain: Maps<&'static str, char> = maps! { "amp" => '&', "lt" => '<', "gt" => '>' };
    same_table(&ATTRIBUTED.0, &plain.0);
    same_table(&ATTRIBUTED.1, &plain.1);
}

macro_rules! twin_body {
    () => {
        maps! {
            "alpha" => 1, "beta" => 2, "gamma" => 3, "delta" => 4, "epsilon" => 5,
            "zeta" => 6, "eta" => 7, "theta" => 8, "iota" => 9, "kappa" => 10,
            "lambda" => 11, "mu" => 12, "nu" => 13,
        }
    };
}

static TWIN_A: Maps<&'static str, u32> = twin_body!();
static TWIN_B: Maps<&'static str, u32> = maps! {
    "alpha" => 1, "beta" => 2, "gamma" => 3, "delta" => 4, "epsilon" => 5,
    "zeta" => 6, "eta" => 7, "theta" => 8, "iota" => 9, "kappa" => 10,
    "lambda" => 11, "mu" => 12, "nu" => 13,
};
static TWIN_C: Maps<&'static str, u32> = maps! {
    "alpha" => 1, "beta" => 2, "gamma" => 3, "delta" => 4, "epsilon" => 5,
    "zeta" => 6, "eta" => 7, "theta" => 8, "iota" => 9, "kappa" => 10,
    "lambda" => 11, "mu" => 12, "nu" => 13,
};

#[test]
fn same_body_same_table() {
    for twin in [&TWIN_A, &TWIN_C] {
        same_table(&twin.0, &TWIN_B.0);
        same_table(&twin.1, &TWIN_B.1);
    }
    let expected: Vec<(&str, u32)> = TWIN_B.0.entries().map(|(k, v)| (*k, *v)).collect();
    check_map(&TWIN_B, &expected);
    assert_eq!((TWIN_B.0.disps.len(), TWIN_B.1.pilots.len()), (3, 3));
}

static DEBUG_MAP: Maps<u8, &'static str> = maps! { 1u8 => "one", 2u8 => "two", 30u8 => "thirty" };
static DEBUG_SET: Sets<&'static str> = sets! { "x", "y\\n" };

/// Splits a `{a, b, c}` rendering into its items, sorted.
fn debug_items(text: &str) -> Vec<String> {
    assert!(text.starts_with('{') && text.ends_with('}'), "{}", text);
    let mut items: Vec<String> = text[1..text.len() - 1]
        .split(", ")
        .map(String::from)
        .collect();
    items.sort();
    items
}

#[test]
fn debug_output() {
    each!(DEBUG_MAP, |t| {
        let text = format!("{:?}", t);
        assert_eq!(
            debug_items(&text),
            [r#"1: "one""#, r#"2: "two""#, r#"30: "thirty""#]
        );
        // Entries appear in table order, the same order iteration gives.
        let order: Vec<String> = t
            .entries()
            .map(|(k, v)| format!("{:?}: {:?}", k, v))
            .collect();
        assert_eq!(text, format!("{{{}}}", order.join(", ")));
    });
    each!(DEBUG_SET, |t| assert_eq!(
        debug_items(&format!("{:?}", t)),
        [r#""x""#, r#""y\\n""#]
    ));
    each!(CONST_SET, |t| assert_eq!(
        format!("{:?}", t.iter().len()),
        "3"
    ));
}

use zuk::{zuk_fast_map, zuk_fast_set, zuk_map, zuk_set};

static PARENS: Map<u8, u8> = zuk::zuk_map!(1u8 => 10, 2u8 => 20);
static BRACKETS: Set<u8> = zuk::zuk_set![1u8, 2u8];
static IMPORTED: Map<&'static str, bool> = zuk_map! { "yes" => true, "no" => false };
static IMPORTED_SET: Set<bool> = zuk_set! { false };
static FAST_PARENS: FastMap<u8, u8> = zuk::zuk_fast_map!(1u8 => 10, 2u8 => 20);
static FAST_BRACKETS: FastSet<u8> = zuk::zuk_fast_set![1u8, 2u8];
static FAST_IMPORTED: FastMap<&'static str, bool> = zuk_fast_map! { "yes" => true, "no" => false };
static FAST_IMPORTED_SET: FastSet<bool> = zuk_fast_set! { false };

fn table_from_fn() -> Map<char, u8> {
    zuk::zuk_map! { 'x' => 1, 'y' => 2 }
}

fn fast_table_from_fn() -> FastMap<char, u8> {
    zuk::zuk_fast_map! { 'x' => 1, 'y' => 2 }
}

#[test]
fn invocation_forms() {
    check_map(&PARENS, &[(1, 10), (2, 20)]);
    check_set(&BRACKETS, &[1, 2]);
    check_map(&IMPORTED, &[("yes", true), ("no", false)]);
    check_set(&IMPORTED_SET, &[false]);
    check_map(&table_from_fn(), &[('x', 1), ('y', 2)]);
    check_absent(&table_from_fn(), &[&'z']);
    check_map(&FAST_PARENS, &[(1, 10), (2, 20)]);
    check_set(&FAST_BRACKETS, &[1, 2]);
    check_map(&FAST_IMPORTED, &[("yes", true), ("no", false)]);
    check_set(&FAST_IMPORTED_SET, &[false]);
    check_map(&fast_table_from_fn(), &[('x', 1), ('y', 2)]);
    check_absent(&fast_table_from_fn(), &[&'z']);
}
