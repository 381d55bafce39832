//! Value expressions are copied into the table as written. These tables use
//! value forms whose commas, `=>`, `<` and `|` must not be mistaken for the
//! separators of the entry list; each is built by both families.

use zuk::{FastMap, Map};
use zuk_e2e::{check_absent, check_map};
use zuk_e2e::{each, maps, Maps};

#[derive(Debug, PartialEq)]
struct Point {
    x: i32,
    y: i32,
}

#[derive(Debug, PartialEq)]
enum Shape {
    Dot,
    Line(Point, Point),
    Named { name: &'static str, sides: u8 },
}

const fn double(x: u32) -> u32 {
    x * 2
}

const BASE: u32 = 40;

#[allow(unused_unsafe)]
static ARITHMETIC: Maps<u8, u32> = maps! {
    0u8 => 1 + 2 * 3,
    1u8 => (1 + 2) * 3,
    2u8 => 1 << 3 | 1,
    3u8 => 300u16 as u32 + 1,
    4u8 => -1i32 as u32,
    5u8 => double(21),
    6u8 => BASE + 2,
    7u8 => 2u32.pow(10),
    8u8 => u32::MAX,
    9u8 => core::mem::size_of::<(u8, u32)>() as u32,
    10u8 => loop { break 7 },
    11u8 => !0u32 >> 28,
    12u8 => (BASE > 2) as u32,
    13u8 => unsafe { 5 },
    14u8 => { const LOCAL: u32 = 9; LOCAL },
};

#[test]
fn arithmetic_and_const_calls() {
    check_map(
        &ARITHMETIC,
        &[
            (0, 7),
            (1, 9),
            (2, 9),
            (3, 301),
            (4, u32::MAX),
            (5, 42),
            (6, 42),
            (7, 1024),
            (8, u32::MAX),
            (9, 8),
            (10, 7),
            (11, 15),
            (12, 1),
            (13, 5),
            (14, 9),
        ],
    );
    check_absent(&ARITHMETIC, &[&15u8, &255, &20]);
}

// Values that cannot be promoted to constants (blocks with `let`, `if`,
// `match`, `*&x`) live in the table only because rustc extends the lifetime
// of the `&[...]` that the expansion passes to `zuk::Slice::Static`. Older
// compilers (1.63 among them) do not, and reject such a table with E0716;
// build.rs finds out which kind of compiler this is.
#[cfg(value_temporaries_extended)]
static CONTROL_FLOW: Maps<u8, u32> = maps! {
    0u8 => { let a = 2; let b = a * a; b + 1 },
    1u8 => if 1 < 2 { 10 } else { 20 },
    2u8 => match 3 { 1 => 100, 2 | 3 => 200, _ => 300 },
    3u8 => { let mut n = 0; let mut i = 0; while i < 5 { n += i; i += 1; } n },
    4u8 => if BASE >= 40 && BASE <= 40 { 1 } else { 0 },
    5u8 => *&6,
    6u8 => { let r = 1..=3; *r.end() },
    7u8 => { #[allow(unused_variables)] let unused = 1; 5 },
};

#[cfg(value_temporaries_extended)]
#[test]
fn control_flow() {
    check_map(
        &CONTROL_FLOW,
        &[
            (0, 5),
            (1, 10),
            (2, 200),
            (3, 10),
            (4, 1),
            (5, 6),
            (6, 3),
            (7, 5),
        ],
    );
}

static COMPOUND: Maps<&'static str, Shape> = maps! {
    "dot" => Shape::Dot,
    "line" => Shape::Line(Point { x: 1, y: 2 }, Point { x: -3, y: 4 }),
    "square" => Shape::Named { name: "square", sides: 4 },
    "tri" => Shape::Named { sides: 3, name: concat!("tri", "angle") },
};

#[test]
fn struct_and_enum_values() {
    check_map(
        &COMPOUND,
        &[
            ("dot", Shape::Dot),
            (
                "line",
                Shape::Line(Point { x: 1, y: 2 }, Point { x: -3, y: 4 }),
            ),
            (
                "square",
                Shape::Named {
                    name: "square",
                    sides: 4,
                },
            ),
            (
                "tri",
                Shape::Named {
                    name: "triangle",
                    sides: 3,
                },
            ),
        ],
    );
    check_absent(&COMPOUND, &["Dot", "triangle", "lin"]);
}

type Row = (Option<(u8, char)>, [u16; 3], &'static [i8], &'static str);

static TUPLES: Maps<char, Row> = maps! {
    'a' => (Some((1, 'x')), [1, 2, 3], &[-1, 0, 1], "first"),
    'b' => (None, [0; 3], &[], ""),
    'c' => (Some((u8::MAX, '\u{1F980}')), [4, 5, 6], &[i8::MIN], "a, b => c"),
};

#[test]
fn tuples_arrays_options_and_slices() {
    check_map(
        &TUPLES,
        &[
            ('a', (Some((1, 'x')), [1, 2, 3], &[-1, 0, 1][..], "first")),
            ('b', (None, [0, 0, 0], &[][..], "")),
            (
                'c',
                (Some((255, '🦀')), [4, 5, 6], &[-128][..], "a, b => c"),
            ),
        ],
    );
    check_absent(&TUPLES, &[&'d', &'A', &'x']);
}

static OPS: Maps<&'static str, fn(u8, u8) -> u8> = maps! {
    "add" => |a: u8, b: u8| a + b,
    "sub" => |a: u8, b: u8| -> u8 { a - b },
    "first" => |a, _| a,
    "max" => |a: u8, b: u8| if a > b { a } else { b },
    "pick" => |a: u8, b: u8| match (a, b) { (0, x) => x, (x, _) => x },
};

#[test]
fn closures_as_fn_pointers() {
    each!(OPS, |t| assert_eq!(t.len(), 5));
    each!(OPS, |t| assert_eq!(t["add"](2, 3), 5));
    each!(OPS, |t| assert_eq!(t["sub"](9, 3), 6));
    each!(OPS, |t| assert_eq!(t["first"](4, 1), 4));
    each!(OPS, |t| assert_eq!(t["max"](4, 9), 9));
    each!(OPS, |t| assert_eq!(t["pick"](0, 8), 8));
    each!(OPS, |t| assert_eq!(t["pick"](3, 8), 3));
    each!(OPS, |t| assert!(t.get("mul").is_none()));
    each!(OPS, |t| {
        let mut names: Vec<&str> = t.keys().copied().collect();
        names.sort_unstable();
        assert_eq!(names, ["add", "first", "max", "pick", "sub"]);
    });
}

static NESTED: Map<&'static str, Map<u8, char>> = zuk::zuk_map! {
    "lower" => zuk::zuk_map! { 0u8 => 'a', 1u8 => 'b', 2u8 => 'c' },
    "upper" => zuk::zuk_map! { 0u8 => 'A', 1u8 => 'B' },
    "none" => zuk::zuk_map! {},
};
static NESTED_FAST: FastMap<&'static str, FastMap<u8, char>> = zuk::zuk_fast_map! {
    "lower" => zuk::zuk_fast_map! { 0u8 => 'a', 1u8 => 'b', 2u8 => 'c' },
    "upper" => zuk::zuk_fast_map! { 0u8 => 'A', 1u8 => 'B' },
    "none" => zuk::zuk_fast_map! {},
};

static NESTED_SETS: Maps<u8, zuk::Set<&'static str>> = maps! {
    1u8 => zuk::zuk_set! { "one", "uno" },
    2u8 => zuk::zuk_set! { "two", "dos", "deux" },
};

#[test]
fn tables_as_values() {
    assert_eq!((NESTED.len(), NESTED_FAST.len()), (3, 3));
    check_map(&NESTED["lower"], &[(0, 'a'), (1, 'b'), (2, 'c')]);
    check_map(&NESTED["upper"], &[(0, 'A'), (1, 'B')]);
    check_map(&NESTED["none"], &[]);
    check_map(&NESTED_FAST["lower"], &[(0, 'a'), (1, 'b'), (2, 'c')]);
    check_map(&NESTED_FAST["upper"], &[(0, 'A'), (1, 'B')]);
    check_map(&NESTED_FAST["none"], &[]);
    each!(NESTED_SETS, |t| assert!(t[&1].contains("uno")));
    each!(NESTED_SETS, |t| assert!(t[&2].contains("deux")));
    each!(NESTED_SETS, |t| assert!(!t[&2].contains("one")));
    each!(NESTED_SETS, |t| assert_eq!(t[&2].len(), 3));
}

/// Values that are references to statics and arrays, and strings.
static TABLE: [u16; 4] = [1, 2, 3, 4];
static REFS: Maps<u16, &'static [u16]> = maps! {
    1u16 => &TABLE,
    2u16 => &[9, 8],
    3u16 => &[],
};

#[test]
fn references() {
    check_map(
        &REFS,
        &[(1, &[1, 2, 3, 4][..]), (2, &[9, 8][..]), (3, &[][..])],
    );
    each!(REFS, |t| assert!(core::ptr::eq(t[&1], &TABLE[..])));
}

const fn r#loop() -> u32 {
    4
}

/// Values whose tokens are easy to mangle on the way through the macro:
/// lifetimes next to character literals, labels, raw identifiers, joint
/// operators (`||`, `>>`, `..=`), attributes and nested generics.
static TRICKY: Maps<char, u32> = maps! {
    'a' => { const S: &'static str = "ab"; S.len() as u32 },
    '\'' => 'outer: loop { loop { break 'outer 3; } },
    'b' => r#loop(),
    'c' => core::mem::size_of::<Option<Option<u8>>>() as u32,
    'd' => { #[allow(dead_code)] const UNUSED: u8 = 1; 5 },
    'f' => 1u8 as u16 as u32 + 'x' as u32,
    'g' => [10, 20, 30][1],
    'h' => (1, 2, (3, 4)).2 .1,
    'j' => 8 >> 1 >> 1,
    'k' => 9 + 0 - 7,
    'l' => (1i32 - -1) as u32,
};

static THUNKS: Maps<u8, fn() -> u8> = maps! {
    0u8 => || 5,
    1u8 => || { 6 },
    2u8 => || -> u8 { 7 },
    3u8 => || if true || false { 8 } else { 0 },
};

static RANGES: Maps<char, core::ops::Range<u32>> = maps! { 'a' => 0..10, 'b' => 5..5 };
static INCLUSIVE: Maps<char, core::ops::RangeInclusive<u8>> =
    maps! { 'a' => 1..=3, 'z' => 0..=255 };
static UPTO: Maps<char, core::ops::RangeTo<u8>> = maps! { 'a' => ..3 };

#[test]
fn tricky_tokens() {
    check_map(
        &TRICKY,
        &[
            ('a', 2),
            ('\'', 3),
            ('b', 4),
            ('c', 2),
            ('d', 5),
            ('f', 121),
            ('g', 20),
            ('h', 4),
            ('j', 2),
            ('k', 2),
            ('l', 2),
        ],
    );
    for (k, want) in [(0u8, 5u8), (1, 6), (2, 7), (3, 8)] {
        each!(THUNKS, |t| assert_eq!(t[&k](), want));
    }
    check_map(&RANGES, &[('a', 0..10), ('b', 5..5)]);
    check_absent(&TRICKY, &[&'e', &'i', &'"', &'m']);
    check_map(&INCLUSIVE, &[('a', 1..=3), ('z', 0..=u8::MAX)]);
    check_map(&UPTO, &[('a', ..3)]);
}
