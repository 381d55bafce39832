//! Character, integer and boolean keys of every width, including the values
//! where evaluation at expansion time is easiest to get wrong: signs,
//! extremes, wrapped literals, radix prefixes and separators. Every table is
//! built from one body by both families.

use zuk_e2e::{check_absent, check_map, check_not_in, check_set};
use zuk_e2e::{maps, sets, Maps, Sets};

static CHARS: Maps<char, u32> = maps! {
    'a' => 0, 'A' => 1, 'é' => 2, '\u{e8}' => 3, '\n' => 4, '\'' => 5, '"' => 6,
    '\\' => 7, '\0' => 8, '\x7f' => 9, '🦀' => 10, '\u{10FFFF}' => 11, 'ж' => 12,
    '日' => 13, ' ' => 14, '\t' => 15, '\r' => 16, '\u{000042}' => 17,
};

#[test]
fn chars() {
    check_map(
        &CHARS,
        &[
            ('a', 0),
            ('A', 1),
            ('\u{e9}', 2),
            ('è', 3),
            ('\u{a}', 4),
            ('\u{27}', 5),
            ('\u{22}', 6),
            ('\u{5c}', 7),
            ('\u{0}', 8),
            ('\u{7f}', 9),
            ('\u{1f980}', 10),
            ('\u{10ffff}', 11),
            ('\u{436}', 12),
            ('\u{65e5}', 13),
            ('\u{20}', 14),
            ('\u{9}', 15),
            ('\u{d}', 16),
            ('B', 17),
        ],
    );
    check_absent(
        &CHARS,
        &[
            &'b',
            &'E',
            &'e',
            &'\u{1f981}',
            &'\u{10fffe}',
            &'\u{1}',
            &'Ж',
            &'C',
        ],
    );
}

static CHAR_SET: Sets<char> = sets! { 'x', 'ÿ', '\u{100}', '\u{FFFF}', '\u{10000}' };

#[test]
fn char_set() {
    check_set(&CHAR_SET, &['x', '\u{ff}', 'Ā', '\u{ffff}', '\u{10000}']);
    // Characters whose scalar values differ only in one byte of the u32.
    check_not_in(
        &CHAR_SET,
        &[
            &'X',
            &'\u{1ff}',
            &'\u{101}',
            &'\u{fffe}',
            &'\u{1ffff}',
            &'\u{0}',
        ],
    );
}

// `--5i8` is 5: each `-` negates. (`double_negations` is a newer lint.)
#[allow(overflowing_literals, unknown_lints, double_negations)]
static I8: Maps<i8, u8> = maps! {
    -128i8 => 0,
    127i8 => 1,
    0i8 => 2,
    -1i8 => 3,
    1i8 => 4,
    200i8 => 5,
    --5i8 => 6,
    -5i8 => 7,
    0x_10i8 => 8,
    1_2i8 => 9,
    0o77i8 => 10,
    0b1000_0001i8 => 11,
    -100i8 => 12,
};

#[test]
fn i8_keys() {
    check_map(
        &I8,
        &[
            (i8::MIN, 0),
            (i8::MAX, 1),
            (0, 2),
            (-1, 3),
            (1, 4),
            (-56, 5),
            (5, 6),
            (-5, 7),
            (16, 8),
            (12, 9),
            (63, 10),
            (-127, 11),
            (-100, 12),
        ],
    );
    check_absent(
        &I8,
        &[&126i8, &2, &-2, &-6, &-57, &-55, &100, &56, &-16][..],
    );
}

#[allow(overflowing_literals)]
static I16: Maps<i16, i16> = maps! {
    -32768i16 => 0, 32767i16 => 1, 65535i16 => 2, -1_000i16 => 3, 0xABCDi16 => 4, 256i16 => 5,
};

#[test]
fn i16_keys() {
    check_map(
        &I16,
        &[
            (i16::MIN, 0),
            (i16::MAX, 1),
            (-1, 2),
            (-1000, 3),
            (-21555, 4),
            (256, 5),
        ],
    );
    check_absent(&I16, &[&0i16, &1, &-32767, &32766, &1000, &255, &-256][..]);
}

#[allow(overflowing_literals)]
static I32: Maps<i32, i32> = maps! {
    -2147483648i32 => 0, 2147483647i32 => 1, -1i32 => 2, 0i32 => 3, 4294967294i32 => 4,
    -0x10i32 => 5, 65536i32 => 6,
};

#[test]
fn i32_keys() {
    check_map(
        &I32,
        &[
            (i32::MIN, 0),
            (i32::MAX, 1),
            (-1, 2),
            (0, 3),
            (-2, 4),
            (-16, 5),
            (65536, 6),
        ],
    );
    check_absent(
        &I32,
        &[&1i32, &16, &-65536, &-2147483647, &2147483646, &-3][..],
    );
}

#[allow(overflowing_literals)]
static I64: Maps<i64, i64> = maps! {
    -9223372036854775808i64 => 0, 9223372036854775807i64 => 1, -5i64 => 2,
    0xFFFF_FFFF_FFFF_FFFEi64 => 3, 4294967296i64 => 4, -0i64 => 5,
};

#[test]
fn i64_keys() {
    check_map(
        &I64,
        &[
            (i64::MIN, 0),
            (i64::MAX, 1),
            (-5, 2),
            (-2, 3),
            (1 << 32, 4),
            (0, 5),
        ],
    );
    check_absent(
        &I64,
        &[&5i64, &-1, &1, &4294967295, &-4294967296, &(i64::MIN + 1)][..],
    );
}

#[allow(overflowing_literals)]
static I128: Maps<i128, u8> = maps! {
    -170141183460469231731687303715884105728i128 => 0,
    170141183460469231731687303715884105727i128 => 1,
    -1i128 => 2,
    340282366920938463463374607431768211454i128 => 3,
    0x1_0000_0000_0000_0000i128 => 4,
    -18446744073709551616i128 => 5,
    0i128 => 6,
};

#[test]
fn i128_keys() {
    check_map(
        &I128,
        &[
            (i128::MIN, 0),
            (i128::MAX, 1),
            (-1, 2),
            (-2, 3),
            (1 << 64, 4),
            (-(1 << 64), 5),
            (0, 6),
        ],
    );
    check_absent(
        &I128,
        &[
            &1i128,
            &(i128::MIN + 1),
            &(i128::MAX - 1),
            &((1 << 64) - 1),
            &(1 << 63),
            &-3,
        ][..],
    );
}

/// 2^127 with the `i128` suffix is the bit pattern of `i128::MIN`, and its
/// negation stays there.
#[allow(overflowing_literals)]
static I128_MIN_FORMS: Sets<i128> = sets! { 170141183460469231731687303715884105728i128 };
static I128_MIN_NEGATED: Sets<i128> = sets! { -170141183460469231731687303715884105728i128 };

#[test]
fn i128_min_from_unsigned_digits() {
    check_set(&I128_MIN_FORMS, &[i128::MIN]);
    check_set(&I128_MIN_NEGATED, &[i128::MIN]);
    assert_eq!(I128_MIN_FORMS.0.map.key, I128_MIN_NEGATED.0.map.key);
    assert_eq!(I128_MIN_FORMS.1.map.seed, I128_MIN_NEGATED.1.map.seed);
    check_not_in(&I128_MIN_FORMS, &[&i128::MAX, &0]);
}

static U8: Maps<u8, char> = maps! {
    0u8 => 'a', 255u8 => 'b', b'a' => 'c', b'\n' => 'd', b'\x80' => 'e', 0xFEu8 => 'f',
    b'\'' => 'g', b'\\' => 'h', 1u8 => 'i', 98u8 => 'j', b'"' => 'k', 0b0111_1111u8 => 'l',
};

#[test]
fn u8_keys() {
    check_map(
        &U8,
        &[
            (0, 'a'),
            (255, 'b'),
            (97, 'c'),
            (10, 'd'),
            (128, 'e'),
            (254, 'f'),
            (39, 'g'),
            (92, 'h'),
            (1, 'i'),
            (b'b', 'j'),
            (34, 'k'),
            (127, 'l'),
        ],
    );
    check_absent(&U8, &[&2u8, &96, &99, &129, &253, &11, &126][..]);
}

static U16: Maps<u16, u16> = maps! {
    0u16 => 0, 65535u16 => 1, 0x1234u16 => 2, 1_000u16 => 3, 256u16 => 4, 0x3412u16 => 5,
};

#[test]
fn u16_keys() {
    check_map(
        &U16,
        &[
            (0, 0),
            (u16::MAX, 1),
            (0x1234, 2),
            (1000, 3),
            (256, 4),
            (0x3412, 5),
        ],
    );
    check_absent(&U16, &[&1u16, &65534, &0x1235, &999, &255, &0x1200][..]);
}

static U32: Maps<u32, u32> = maps! {
    0u32 => 0, 4294967295u32 => 1, 0xDEAD_BEEFu32 => 2, 0o777u32 => 3, 0b1010u32 => 4, 97u32 => 5,
};

#[test]
fn u32_keys() {
    check_map(
        &U32,
        &[
            (0, 0),
            (u32::MAX, 1),
            (0xdeadbeef, 2),
            (511, 3),
            (10, 4),
            (97, 5),
        ],
    );
    check_absent(
        &U32,
        &[&1u32, &4294967294, &0xdeadbeee, &0xefbeadde, &512, &98][..],
    );
}

static U64: Maps<u64, &'static str> = maps! {
    0u64 => "zero",
    18446744073709551615u64 => "max",
    4294967296u64 => "2^32",
    0x0123_4567_89AB_CDEFu64 => "pattern",
    1u64 => "one",
};

#[test]
fn u64_keys() {
    check_map(
        &U64,
        &[
            (0, "zero"),
            (u64::MAX, "max"),
            (1 << 32, "2^32"),
            (0x0123456789abcdef, "pattern"),
            (1, "one"),
        ],
    );
    check_absent(
        &U64,
        &[
            &2u64,
            &(u64::MAX - 1),
            &((1 << 32) - 1),
            &0xefcdab8967452301,
        ][..],
    );
}

static U128: Maps<u128, u8> = maps! {
    0u128 => 0,
    340282366920938463463374607431768211455u128 => 1,
    18446744073709551616u128 => 2,
    0xFFFF_FFFF_FFFF_FFFF_FFFF_FFFF_FFFF_FFFEu128 => 3,
    1u128 => 4,
    18446744073709551615u128 => 5,
};

#[test]
fn u128_keys() {
    check_map(
        &U128,
        &[
            (0, 0),
            (u128::MAX, 1),
            (1 << 64, 2),
            (u128::MAX - 1, 3),
            (1, 4),
            (u64::MAX as u128, 5),
        ],
    );
    check_absent(
        &U128,
        &[&2u128, &(1 << 127), &((1 << 64) + 1), &(u128::MAX >> 1)][..],
    );
}

static BOOLS: Maps<bool, &'static str> = maps! { true => "yes", false => "no" };
static ONLY_TRUE: Sets<bool> = sets! { true };

#[test]
fn bools() {
    check_map(&BOOLS, &[(true, "yes"), (false, "no")]);
    check_set(&ONLY_TRUE, &[true]);
    check_not_in(&ONLY_TRUE, &[&false]);
}

/// Sets of every integer width; the same small numbers in each, so that a
/// key encoded with the wrong width would miss.
static SET_I8: Sets<i8> = sets! { 1i8, -1i8, 7i8 };
static SET_I16: Sets<i16> = sets! { 1i16, -1i16, 7i16 };
static SET_I32: Sets<i32> = sets! { 1i32, -1i32, 7i32 };
static SET_I64: Sets<i64> = sets! { 1i64, -1i64, 7i64 };
static SET_I128: Sets<i128> = sets! { 1i128, -1i128, 7i128 };
static SET_U8: Sets<u8> = sets! { 1u8, 255u8, 7u8 };
static SET_U16: Sets<u16> = sets! { 1u16, 65535u16, 7u16 };
static SET_U32: Sets<u32> = sets! { 1u32, 4294967295u32, 7u32 };
static SET_U64: Sets<u64> = sets! { 1u64, 18446744073709551615u64, 7u64 };
static SET_U128: Sets<u128> = sets! { 1u128, 340282366920938463463374607431768211455u128, 7u128 };

#[test]
fn sets_of_every_width() {
    check_set(&SET_I8, &[1, -1, 7]);
    check_set(&SET_I16, &[1, -1, 7]);
    check_set(&SET_I32, &[1, -1, 7]);
    check_set(&SET_I64, &[1, -1, 7]);
    check_set(&SET_I128, &[1, -1, 7]);
    check_set(&SET_U8, &[1, u8::MAX, 7]);
    check_set(&SET_U16, &[1, u16::MAX, 7]);
    check_set(&SET_U32, &[1, u32::MAX, 7]);
    check_set(&SET_U64, &[1, u64::MAX, 7]);
    check_set(&SET_U128, &[1, u128::MAX, 7]);
    check_not_in(&SET_I8, &[&0i8, &-7, &2]);
    check_not_in(&SET_I128, &[&0i128, &-7, &(1 << 64)]);
    check_not_in(&SET_U64, &[&0u64, &(u64::MAX - 1), &8]);
}

/// Hex digits run straight into the suffix (`0xbu8` is 11 with suffix u8),
/// and underscores may stand anywhere after the first digit.
static RADIX_EDGES: Sets<u8> = sets! { 0xbu8, 0xeu8, 0b10u8, 0o7u8, 1_0_u8, 0xf_fu8, 0x_1_u8 };
static HEX_E: Sets<u16> = sets! { 0xfu16, 0x1eu16, 0xe_eu16 };

#[test]
fn radix_and_separator_edges() {
    check_set(&RADIX_EDGES, &[11, 14, 2, 7, 10, 255, 1]);
    check_not_in(&RADIX_EDGES, &[&0u8, &0xb0, &8, &100]);
    check_set(&HEX_E, &[15, 30, 0xee]);
    check_not_in(&HEX_E, &[&0xf0u16, &0x1e0]);
}
