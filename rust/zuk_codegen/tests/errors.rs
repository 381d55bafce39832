//! Faults come back from the entry that has them, and all of them again from
//! build, each naming its entry by index and key.

use zuk_codegen::{Map, Set};

fn messages(r: Result<impl Sized, zuk_codegen::Error>) -> Vec<String> {
    match r {
        Ok(_) => Vec::new(),
        Err(e) => e.messages().to_vec(),
    }
}

#[test]
fn every_fault_names_its_entry() {
    let mut map = Map::new("&'static str", "u32");
    let offered = [
        (r#""amp""#, "1"),
        (r#""lt""#, "2 +"),
        (r#""amp""#, "3"),
        ("5u8", "4"),
        (r#""a" "b""#, "5"),
        (r#""gt""#, "f(1,\n  , 2)"),
        ("1u8 + 2u8", "7"),
        (r#""é\q""#, "8"),
    ];
    let at_entry: Vec<Vec<String>> = offered
        .iter()
        .map(|(k, v)| messages(map.entry(k, v)))
        .collect();
    let want: &[&[&str]] = &[
        &[],
        &[r#"entry 1 ("lt"): value: unexpected end of input, expected expression"#],
        &[],
        &["entry 3 (5u8): mismatched key type: expected `&'static str`, found `u8`"],
        &[r#"entry 4 ("a" "b"): unexpected token"#],
        &[r#"entry 5 ("gt"): value, line 2, column 3: expected expression"#],
        &["entry 6 (1u8 + 2u8): unsupported key expression"],
        &[r#"entry 7 ("é\q"): unknown character escape: `q`"#],
    ];
    assert_eq!(at_entry, want);

    // build: the same faults and the duplicate, in entry order.
    let all = messages(map.build());
    let mut expected: Vec<&str> = want.iter().flat_map(|m| m.iter().copied()).collect();
    expected.insert(1, r#"entry 2 ("amp"): duplicate key"#);
    assert_eq!(all, expected);
}

#[test]
fn keys_given_as_values_are_checked_like_literals() {
    let mut map = Map::new("u32", "()");
    assert!(map.entry_key(&7u32, "()").is_ok());
    assert_eq!(
        messages(map.entry("7u32", "()")),
        Vec::<String>::new(),
        "the duplicate shows only in build"
    );
    assert_eq!(
        messages(map.entry_str("x\"y", "()")),
        [r#"entry 2 ("x\"y"): mismatched key type: expected `u32`, found `&'static str`"#]
    );
    assert_eq!(
        messages(map.build()),
        [
            "entry 1 (7u32): duplicate key",
            r#"entry 2 ("x\"y"): mismatched key type: expected `u32`, found `&'static str`"#
        ]
    );

    let mut set = Set::new("&'static [u8; 2]");
    set.entry_bytes(b"ab").unwrap();
    assert_eq!(
        messages(set.entry_bytes(b"abc")),
        [
            r#"entry 1 (b"abc"): mismatched key type: expected `&'static [u8; 2]`, found `&'static [u8; 3]`"#
        ]
    );
    assert_eq!(
        messages(set.entry("[1, 2]")),
        ["entry 2 ([1, 2]): mismatched key type: expected `&'static [u8; 2]`, found `[u8; 2]`"]
    );
}

#[test]
fn a_bad_type_fails_every_entry_and_the_build() {
    let key_type = "unsupported key type `String`: a key type is one of &'static str, \
                    &'static [u8], &'static [u8; N], [u8; N], char, bool, i8 to i128 or u8 to u128";
    let mut map = Map::new("String", "u32");
    assert_eq!(messages(map.entry(r#""a""#, "1")), [key_type]);
    assert_eq!(messages(map.entry(r#""b""#, "2")), [key_type]);
    assert_eq!(messages(map.build()), [key_type]);

    let mut map = Map::new("u8", "Vec<u8");
    assert_eq!(
        messages(map.entry("1u8", "1")),
        ["invalid value type `Vec<u8`: unexpected end of input, expected `>`"]
    );
    assert_eq!(
        messages(Map::new("u8", "u8 as T").build()),
        ["invalid value type `u8 as T`: expected a type"]
    );
}

#[test]
fn output_is_the_table_expression() {
    let mut set = Set::new("char");
    set.entry_key(&'x').unwrap().entry("'y'").unwrap();
    let text = set.build().unwrap();
    assert!(
        text.starts_with("{\n    static ZUK_DISPS: [(u32, u32); 1] = "),
        "{}",
        text
    );
    assert!(
        text.contains("    static ZUK_ENTRIES: [(char, ()); 2] = "),
        "{}",
        text
    );
    assert!(text.ends_with("        },\n    }\n}"), "{}", text);
    // Building twice gives the same table.
    assert_eq!(set.build().unwrap(), text);
    let err = Map::new("u8", "u8").entry("1", "1").unwrap_err();
    assert_eq!(err.to_string(), "entry 0 (1): unsupported key expression");
    assert_eq!(format!("{:?}", err), err.to_string());
}

#[test]
fn generators_move_between_threads() {
    let mut map = Map::new("u16", "u16");
    map.entry("1u16", "2").unwrap();
    let text = std::thread::spawn(move || map.build().unwrap())
        .join()
        .unwrap();
    assert!(text.contains("(1u16, 2)"));
}
