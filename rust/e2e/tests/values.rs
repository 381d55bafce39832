//! Value expressions are copied into the table as written. These tables use
//! value forms whose commas, `=>`, `<` and `|` must not be mistaken for the
//! separators of the entry list.

use zuk::Map;
use zuk_e2e::check_map;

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
static ARITHMETIC: Map<u8, u32> = zuk::zuk_map! {
    0u8 => 1 + 2 * 3,
    1u8 => (1 + 2) * 3,
    2u8 => 1 << 3 | 1,
    3u8 => 300u16 as u32 + 1,
    4u8 => -1i32 as u32,
    5u8 => double(21),
    6u8 => BASE + 2,
    7u8 => { let a = 2; let b = a * a; b + 1 },
    8u8 => if 1 < 2 { 10 } else { 20 },
    9u8 => match 3 { 1 => 100, 2 | 3 => 200, _ => 300 },
    10u8 => 2u32.pow(10),
    11u8 => u32::MAX,
    12u8 => core::mem::size_of::<(u8, u32)>() as u32,
    13u8 => { let mut n = 0; let mut i = 0; while i < 5 { n += i; i += 1; } n },
    14u8 => loop { break 7 },
    15u8 => !0u32 >> 28,
    16u8 => (BASE > 2) as u32,
    17u8 => if BASE >= 40 && BASE <= 40 { 1 } else { 0 },
    18u8 => unsafe { 5 },
    19u8 => { const LOCAL: u32 = 9; LOCAL },
};

#[test]
fn arithmetic_and_control_flow() {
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
            (7, 5),
            (8, 10),
            (9, 200),
            (10, 1024),
            (11, u32::MAX),
            (12, 8),
            (13, 10),
            (14, 7),
            (15, 15),
            (16, 1),
            (17, 1),
            (18, 5),
            (19, 9),
        ],
    );
}

static COMPOUND: Map<&'static str, Shape> = zuk::zuk_map! {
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
            ("line", Shape::Line(Point { x: 1, y: 2 }, Point { x: -3, y: 4 })),
            ("square", Shape::Named { name: "square", sides: 4 }),
            ("tri", Shape::Named { name: "triangle", sides: 3 }),
        ],
    );
}

type Row = (Option<(u8, char)>, [u16; 3], &'static [i8], &'static str);

static TUPLES: Map<char, Row> = zuk::zuk_map! {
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
            ('c', (Some((255, '🦀')), [4, 5, 6], &[-128][..], "a, b => c")),
        ],
    );
}

static OPS: Map<&'static str, fn(u8, u8) -> u8> = zuk::zuk_map! {
    "add" => |a: u8, b: u8| a + b,
    "sub" => |a: u8, b: u8| -> u8 { a - b },
    "first" => |a, _| a,
    "max" => |a: u8, b: u8| if a > b { a } else { b },
    "pick" => |a: u8, b: u8| match (a, b) { (0, x) => x, (x, _) => x },
};

#[test]
fn closures_as_fn_pointers() {
    assert_eq!(OPS.len(), 5);
    assert_eq!(OPS["add"](2, 3), 5);
    assert_eq!(OPS["sub"](9, 3), 6);
    assert_eq!(OPS["first"](4, 1), 4);
    assert_eq!(OPS["max"](4, 9), 9);
    assert_eq!(OPS["pick"](0, 8), 8);
    assert_eq!(OPS["pick"](3, 8), 3);
    assert!(OPS.get("mul").is_none());
    let mut names: Vec<&str> = OPS.keys().copied().collect();
    names.sort_unstable();
    assert_eq!(names, ["add", "first", "max", "pick", "sub"]);
}

static NESTED: Map<&'static str, Map<u8, char>> = zuk::zuk_map! {
    "lower" => zuk::zuk_map! { 0u8 => 'a', 1u8 => 'b', 2u8 => 'c' },
    "upper" => zuk::zuk_map! { 0u8 => 'A', 1u8 => 'B' },
    "none" => zuk::zuk_map! {},
};

static NESTED_SETS: Map<u8, zuk::Set<&'static str>> = zuk::zuk_map! {
    1u8 => zuk::zuk_set! { "one", "uno" },
    2u8 => zuk::zuk_set! { "two", "dos", "deux" },
};

#[test]
fn tables_as_values() {
    assert_eq!(NESTED.len(), 3);
    check_map(&NESTED["lower"], &[(0, 'a'), (1, 'b'), (2, 'c')]);
    check_map(&NESTED["upper"], &[(0, 'A'), (1, 'B')]);
    check_map(&NESTED["none"], &[]);
    assert!(NESTED_SETS[&1].contains("uno"));
    assert!(NESTED_SETS[&2].contains("deux"));
    assert!(!NESTED_SETS[&2].contains("one"));
    assert_eq!(NESTED_SETS[&2].len(), 3);
}

/// Values that are references to statics and arrays, and strings.
static TABLE: [u16; 4] = [1, 2, 3, 4];
static REFS: Map<u16, &'static [u16]> = zuk::zuk_map! {
    1u16 => &TABLE,
    2u16 => &[9, 8],
    3u16 => &[],
};

#[test]
fn references() {
    check_map(&REFS, &[(1, &[1, 2, 3, 4][..]), (2, &[9, 8][..]), (3, &[][..])]);
    assert!(core::ptr::eq(REFS[&1], &TABLE[..]));
}
