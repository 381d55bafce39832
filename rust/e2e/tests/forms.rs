//! Where and how the macros are invoked: statics, consts and locals, empty
//! and one-entry bodies, trailing commas, keys forwarded through
//! `macro_rules!`, attributed keys, and the reproducibility of the generated
//! table.

use zuk::{Map, Set};
use zuk_e2e::{check_absent, check_map, check_not_in, check_set};

/// The hash key that an empty body gets: the generator's first candidate.
const FIRST_CANDIDATE_KEY: u64 = 3213172566270843353;

static EMPTY_MAP: Map<&'static str, u8> = zuk::zuk_map! {};
static EMPTY_SET: Set<u32> = zuk::zuk_set! {};

#[test]
fn empty_tables() {
    check_map(&EMPTY_MAP, &[]);
    check_absent(&EMPTY_MAP, &["", "a"]);
    check_set(&EMPTY_SET, &[]);
    check_not_in(&EMPTY_SET, &[&0u32, &1]);
    assert_eq!(EMPTY_MAP.key, FIRST_CANDIDATE_KEY);
    assert_eq!(EMPTY_SET.map.key, FIRST_CANDIDATE_KEY);
    assert!(EMPTY_MAP.disps.is_empty() && EMPTY_MAP.entries.is_empty());
    assert_eq!(EMPTY_MAP.entries().next(), None);
    assert_eq!(format!("{:?}", EMPTY_MAP), "{}");
    assert_eq!(format!("{:?}", EMPTY_SET), "{}");
}

static ONE: Map<u32, &'static str> = zuk::zuk_map! { 7u32 => "seven" };
static ONE_TRAILING: Map<u32, &'static str> = zuk::zuk_map! { 7u32 => "seven", };
static ONE_SET: Set<char> = zuk::zuk_set! { 'z' };
static ONE_SET_TRAILING: Set<char> = zuk::zuk_set! { 'z', };

#[test]
fn one_entry_and_trailing_comma() {
    check_map(&ONE, &[(7, "seven")]);
    check_absent(&ONE, &[&0u32, &6, &8, &(7 << 8)]);
    assert_eq!(ONE.disps.len(), 1);
    check_set(&ONE_SET, &['z']);
    check_not_in(&ONE_SET, &[&'Z', &'y']);
    // A trailing comma changes nothing in the output.
    assert_eq!(ONE.key, ONE_TRAILING.key);
    assert_eq!(&*ONE.disps, &*ONE_TRAILING.disps);
    assert_eq!(&*ONE.entries, &*ONE_TRAILING.entries);
    assert_eq!(ONE_SET.map.key, ONE_SET_TRAILING.map.key);
    assert_eq!(&*ONE_SET.map.disps, &*ONE_SET_TRAILING.map.disps);
    assert_eq!(format!("{:?}", ONE), r#"{7: "seven"}"#);
    assert_eq!(format!("{:?}", ONE_SET), "{'z'}");
}

const CONST_MAP: Map<&'static str, i32> = zuk::zuk_map! { "x" => -1, "y" => -2, "z" => -3 };
const CONST_SET: Set<u16> = zuk::zuk_set! { 80u16, 443u16, 8080u16 };

#[test]
fn const_items() {
    check_map(&CONST_MAP, &[("x", -1), ("y", -2), ("z", -3)]);
    check_absent(&CONST_MAP, &["w", "X", "xy"]);
    check_set(&CONST_SET, &[80, 443, 8080]);
    check_not_in(&CONST_SET, &[&81u16, &0, &8443]);
    // Usable in other constant expressions.
    const LEN: usize = CONST_MAP.len();
    const EMPTY: bool = CONST_SET.is_empty();
    assert_eq!(LEN, 3);
    assert!(!EMPTY);
}

#[test]
fn local_bindings() {
    let map: Map<i64, &str> = zuk::zuk_map! { -1i64 => "neg", 0i64 => "zero", 1i64 => "pos" };
    check_map(&map, &[(-1, "neg"), (0, "zero"), (1, "pos")]);
    check_absent(&map, &[&2i64, &-2]);
    let set = zuk::zuk_set! { b"ab", b"cd" };
    check_set(&set, &[b"ab", b"cd"]);
    check_not_in(&set, &[&b"ba"[..], b"a"]);
    // The table is `Copy`: a copy looks up the same.
    let copy = map;
    assert_eq!(copy.get(&0), Some(&"zero"));
    assert_eq!(map.get(&1), Some(&"pos"));
}

macro_rules! map_of_exprs {
    ($($k:expr => $v:expr),* $(,)?) => {
        zuk::zuk_map! { $($k => $v),* }
    };
}

macro_rules! map_of_literals {
    ($($k:literal => $v:expr),* $(,)?) => {
        zuk::zuk_map! { $($k => $v),* }
    };
}

macro_rules! map_of_negated_literals {
    ($($k:literal => $v:expr),* $(,)?) => {
        zuk::zuk_map! { $(-$k => $v),* }
    };
}

macro_rules! map_of_negated_exprs {
    ($($k:expr => $v:expr),* $(,)?) => {
        zuk::zuk_map! { $(-$k => $v),* }
    };
}

macro_rules! set_of_exprs {
    ($($k:expr),* $(,)?) => {
        zuk::zuk_set! { $($k),* }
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
        zuk::zuk_set! { $($k)* }
    };
}

static FORWARDED_EXPRS: Map<&'static str, u8> = map_of_exprs! {
    "a" => 1, r"b\" => 2, "\u{e9}" => 3, "" => 4,
};
static FORWARDED_LITERALS: Map<i16, u8> = map_of_literals! { 5i16 => 1, 0x10i16 => 2, 7i16 => 3 };
static NEGATED_LITERALS: Map<i16, u8> = map_of_negated_literals! { 5i16 => 1, 0x10i16 => 2, 0i16 => 3 };
static NEGATED_EXPRS: Map<i32, u8> = map_of_negated_exprs! { 5i32 => 1, -6i32 => 2, 2147483647i32 => 3 };
static FORWARDED_MIXED: Map<[u8; 2], char> = map_of_exprs! { [1, 2] => 'a', [3u8, 4] => 'b', [0x78, 0x79] => 'c' };
static FORWARDED_SET: Set<char> = set_twice_forwarded! { 'p', 'q', '\u{1F980}' };
static TT_SET: Set<u64> = set_of_tts! { 1u64, 2u64, 3u64, };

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
    check_map(&FORWARDED_MIXED, &[([1, 2], 'a'), ([3, 4], 'b'), (*b"xy", 'c')]);
}

// Outer attributes and doc comments before a key belong to its literal: the
// key is classified as that literal and emitted with them, so rustc sees a
// doc comment on an expression (and warns, hence the allow).
#[allow(unused_doc_comments)]
static ATTRIBUTED: Map<&'static str, char> = zuk::zuk_map! {
    /// the ampersand
    "amp" => '&',
    #[allow(unused)]
    "lt" => '<',
    /** the greater-than sign */ #[allow(unused)] #[allow(unused_parens)] "gt" => '>',
};
#[allow(unused_doc_comments)]
static ATTRIBUTED_ARRAYS: Set<[u8; 2]> = zuk::zuk_set! {
    #[allow(unused)] [1, 2],
    [#[allow(unused)] 3, /** four */ 4u8],
    /// all bits set, then none
    [0xff, #[allow(unused)] #[allow(unused_parens)] 0],
};
macro_rules! attributed_keys {
    ($(#[$m:meta] $k:expr => $v:expr),* $(,)?) => {
        zuk::zuk_map! { $(#[$m] $k => $v),* }
    };
}
static ATTRIBUTED_FORWARDED: Map<i8, u8> = attributed_keys! { #[allow(unused)] -1i8 => 1, #[allow(unused)] 2i8 => 2 };

#[test]
fn attributed_keys() {
    check_map(&ATTRIBUTED, &[("amp", '&'), ("lt", '<'), ("gt", '>')]);
    check_absent(&ATTRIBUTED, &["", "the ampersand", "ampersand"]);
    check_set(&ATTRIBUTED_ARRAYS, &[[1, 2], [3, 4], [255, 0]]);
    check_not_in(&ATTRIBUTED_ARRAYS, &[&[2u8, 1], &[0, 255]]);
    check_map(&ATTRIBUTED_FORWARDED, &[(-1, 1), (2, 2)]);
    // An attribute changes nothing in the table but the tokens it adds.
    let plain: Map<&'static str, char> = zuk::zuk_map! { "amp" => '&', "lt" => '<', "gt" => '>' };
    assert_eq!(ATTRIBUTED.key, plain.key);
    assert_eq!(&*ATTRIBUTED.disps, &*plain.disps);
    assert_eq!(&*ATTRIBUTED.entries, &*plain.entries);
}

macro_rules! twin_body {
    () => {
        zuk::zuk_map! {
            "alpha" => 1, "beta" => 2, "gamma" => 3, "delta" => 4, "epsilon" => 5,
            "zeta" => 6, "eta" => 7, "theta" => 8, "iota" => 9, "kappa" => 10,
            "lambda" => 11, "mu" => 12, "nu" => 13,
        }
    };
}

static TWIN_A: Map<&'static str, u32> = twin_body!();
static TWIN_B: Map<&'static str, u32> = zuk::zuk_map! {
    "alpha" => 1, "beta" => 2, "gamma" => 3, "delta" => 4, "epsilon" => 5,
    "zeta" => 6, "eta" => 7, "theta" => 8, "iota" => 9, "kappa" => 10,
    "lambda" => 11, "mu" => 12, "nu" => 13,
};
static TWIN_C: Map<&'static str, u32> = zuk::zuk_map! {
    "alpha" => 1, "beta" => 2, "gamma" => 3, "delta" => 4, "epsilon" => 5,
    "zeta" => 6, "eta" => 7, "theta" => 8, "iota" => 9, "kappa" => 10,
    "lambda" => 11, "mu" => 12, "nu" => 13,
};

#[test]
fn same_body_same_table() {
    for twin in [&TWIN_A, &TWIN_C] {
        assert_eq!(twin.key, TWIN_B.key);
        assert_eq!(&*twin.disps, &*TWIN_B.disps);
        assert_eq!(&*twin.entries, &*TWIN_B.entries);
    }
    let expected: Vec<(&str, u32)> = TWIN_B.entries().map(|(k, v)| (*k, *v)).collect();
    check_map(&TWIN_B, &expected);
    assert_eq!(TWIN_B.disps.len(), 3);
}

static DEBUG_MAP: Map<u8, &'static str> = zuk::zuk_map! { 1u8 => "one", 2u8 => "two", 30u8 => "thirty" };
static DEBUG_SET: Set<&'static str> = zuk::zuk_set! { "x", "y\\n" };

/// Splits a `{a, b, c}` rendering into its items, sorted.
fn debug_items(text: &str) -> Vec<String> {
    assert!(text.starts_with('{') && text.ends_with('}'), "{}", text);
    let mut items: Vec<String> = text[1..text.len() - 1].split(", ").map(String::from).collect();
    items.sort();
    items
}

#[test]
fn debug_output() {
    let text = format!("{:?}", DEBUG_MAP);
    assert_eq!(debug_items(&text), [r#"1: "one""#, r#"2: "two""#, r#"30: "thirty""#]);
    // Entries appear in table order, the same order iteration gives.
    let order: Vec<String> = DEBUG_MAP.entries().map(|(k, v)| format!("{:?}: {:?}", k, v)).collect();
    assert_eq!(text, format!("{{{}}}", order.join(", ")));
    assert_eq!(debug_items(&format!("{:?}", DEBUG_SET)), [r#""x""#, r#""y\\n""#]);
    assert_eq!(format!("{:?}", CONST_SET.iter().len()), "3");
}

use zuk::{zuk_map, zuk_set};

static PARENS: Map<u8, u8> = zuk::zuk_map!(1u8 => 10, 2u8 => 20);
static BRACKETS: Set<u8> = zuk::zuk_set![1u8, 2u8];
static IMPORTED: Map<&'static str, bool> = zuk_map! { "yes" => true, "no" => false };
static IMPORTED_SET: Set<bool> = zuk_set! { false };

fn table_from_fn() -> Map<char, u8> {
    zuk::zuk_map! { 'x' => 1, 'y' => 2 }
}

#[test]
fn invocation_forms() {
    check_map(&PARENS, &[(1, 10), (2, 20)]);
    check_set(&BRACKETS, &[1, 2]);
    check_map(&IMPORTED, &[("yes", true), ("no", false)]);
    check_set(&IMPORTED_SET, &[false]);
    check_map(&table_from_fn(), &[('x', 1), ('y', 2)]);
    check_absent(&table_from_fn(), &[&'z']);
}
