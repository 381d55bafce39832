//! Hostile inputs to the macros, each compiled by rustc: nesting far past
//! any real program, literals of megabytes, literals that only a macro ever
//! sees, keys from every kind of macro_rules fragment, and unusual Unicode.
//! Each must end in a clean compile error or a correct table.

mod test_support;

use test_support::Case;

const NESTED_TOO_DEEPLY: &str = "delimiters nested too deeply (more than 256 levels)";
const SYNTAX_TOO_DEEP: &str = "expression nested too deeply (more than 256 levels)";
const UNSUPPORTED: &str = "unsupported key expression";

/// `line:col-line:col` of a one-line range; columns count characters.
fn at(line: usize, col: usize, len: usize) -> String {
    format!("{}:{}-{}:{}", line, col, line, col + len)
}

/// `n` groups around `inner`, cycling through the delimiters in `opens`.
fn nest(opens: &str, n: usize, inner: &str) -> String {
    let opens: Vec<char> = opens.chars().collect();
    let close = |c: char| match c {
        '(' => ')',
        '[' => ']',
        _ => '}',
    };
    let mut s = String::new();
    for i in 0..n {
        s.push(opens[i % opens.len()]);
    }
    s.push_str(inner);
    for i in (0..n).rev() {
        s.push(close(opens[i % opens.len()]));
    }
    s
}

/// A library whose line 2 is `    ` followed by `body`, inside the map or set.
fn table(kind: &str, ty: &str, body: &str) -> String {
    let mac = if kind == "Map" { "zuk_map" } else { "zuk_set" };
    format!(
        "pub static T: zuk::{}<{}> = zuk::{}! {{\n    {}\n}};\n",
        kind, ty, mac, body
    )
}

/// The error at the first group past the limit in `value` (which starts at
/// column `col` of line 2): it spans that group, from its opening delimiter
/// to its closing one.
fn too_deep_at(col: usize, depth: usize) -> String {
    let open = col + 256;
    // The group at depth 257 holds depth - 257 more groups and the `1`.
    let len = 2 * (depth - 257) + 3;
    at(2, open, len)
}

#[test]
fn deep_nesting() {
    let mut cases = Vec::new();
    // The value starts after `    1u8 => `, at column 12.
    for (name, opens) in [
        ("parens", "("),
        ("brackets", "["),
        ("braces", "{"),
        ("mixed", "([{"),
    ] {
        for depth in [257, 10_000] {
            let body = format!("1u8 => {},", nest(opens, depth, "1"));
            cases.push(Case::errors(
                &format!("{}_{}", name, depth),
                table("Map", "u8, u8", &body),
                &[(NESTED_TOO_DEEPLY, &too_deep_at(12, depth))],
            ));
        }
    }
    // rustc's own lexer overflows its stack near 10,500 nested groups (with
    // or without a macro around them); given a larger stack it hands us
    // 100,000, and the answer is the same error.
    cases.push(
        Case::errors(
            "parens_100000_large_stack",
            table(
                "Map",
                "u8, u8",
                &format!("1u8 => {},", nest("(", 100_000, "1")),
            ),
            &[(NESTED_TOO_DEEPLY, &too_deep_at(12, 100_000))],
        )
        .with_env("RUST_MIN_STACK", "268435456"),
    );
    // A deep key: `[[...]]` in a set, starting at column 5.
    cases.push(Case::errors(
        "array_key_10000",
        table("Set", "u8", &format!("{},", nest("[", 10_000, "1"))),
        &[(NESTED_TOO_DEEPLY, &too_deep_at(5, 10_000))],
    ));

    // 256 levels are accepted, and rustc compiles what comes back.
    cases.push(Case::runs(
        "parens_256",
        format!(
            "static T: zuk::Map<u8, u8> = zuk::zuk_map! {{\n    1u8 => {},\n    2u8 => 2,\n}};\n\
             fn main() {{ assert_eq!(T.get(&1), Some(&7)); assert_eq!(T.get(&2), Some(&2)); }}\n",
            nest("(", 256, "7")
        ),
    ));

    // Syntax nests without any group: prefix operators, references, closures.
    // The error stands at the token that enters level 257.
    // `first` is the length of the token the error stands at; rustc 1.63
    // spans a joint `||` whole, later versions its first character.
    let prefixed = |name: &str, op: &str, first: &[usize]| {
        let body = format!("1u8 => {}1,", op.repeat(100_000));
        let col = 12 + 257 * op.len();
        let pos: Vec<String> = first.iter().map(|&len| at(2, col, len)).collect();
        Case::errors(
            name,
            table("Map", "u8, u8", &body),
            &[(SYNTAX_TOO_DEEP, &pos.join(" | "))],
        )
    };
    cases.push(prefixed("negations_100000", "- ", &[1]));
    cases.push(prefixed("references_100000", "& ", &[1]));
    cases.push(prefixed("closures_100000", "|| ", &[1, 2]));
    cases.push(prefixed("returns_100000", "return ", &[6]));
    // Types nest the same way; a generic type takes two levels (the type
    // and its argument list), so the 129th `Vec` is one too many.
    let generic = format!("1u8 => f::<{}u8>(),", "Vec<".repeat(100_000));
    cases.push(Case::errors(
        "generic_arguments_100000",
        table("Map", "u8, u8", &generic),
        &[(SYNTAX_TOO_DEEP, &at(2, 16 + 128 * 4, 3))],
    ));

    // 256 negations are fine: the key is 1i8 again, and so is the table's.
    cases.push(Case::runs(
        "negations_256_key",
        format!(
            "static T: zuk::Set<i8> = zuk::zuk_set! {{ {}1i8, 2i8 }};\n\
             fn main() {{ assert!(T.contains(&1)); assert!(!T.contains(&-1)); assert_eq!(T.len(), 2); }}\n",
            "- ".repeat(256)
        ),
    ));

    // A chain of binary operators costs the parser no depth at all; the limit
    // is rustc's, which overflows near 5,300 terms whether or not a macro is
    // involved. 3,000 terms pass both.
    cases.push(Case::runs(
        "sum_of_3000_terms",
        format!(
            "static T: zuk::Map<u8, u32> = zuk::zuk_map! {{ 1u8 => 0{} }};\n\
             fn main() {{ assert_eq!(T.get(&1), Some(&3000)); }}\n",
            " + 1".repeat(3000)
        ),
    ));
    test_support::check(cases);
}

#[test]
fn long_literals() {
    let mib = 1 << 20;
    let mut cases = Vec::new();
    cases.push(Case::runs(
        "string_key_1mib",
        format!(
            "static T: zuk::Map<&str, u8> = zuk::zuk_map! {{ \"{}\" => 1, \"k\" => 2 }};\n\
             fn main() {{\n\
                 let k = \"k\".repeat({mib});\n\
                 assert_eq!(T.get(k.as_str()), Some(&1));\n\
                 assert_eq!(T.get(&k[1..]), None);\n\
                 assert_eq!(T.get(\"k\"), Some(&2));\n\
             }}\n",
            "k".repeat(mib),
            mib = mib
        ),
    ));
    cases.push(Case::runs(
        "raw_string_key_1mib",
        format!(
            "static T: zuk::Set<&[u8]> = zuk::zuk_set! {{ br###\"{}\"###, b\"\" }};\n\
             fn main() {{\n\
                 let k = \"\\\"#\".repeat({half});\n\
                 assert!(T.contains(k.as_bytes()));\n\
                 assert!(T.contains(&b\"\"[..]));\n\
             }}\n",
            "\"#".repeat(mib / 2),
            half = mib / 2
        ),
    ));
    // An identifier of 100,000 characters as a value.
    let long_name = format!("V{}", "x".repeat(100_000));
    cases.push(Case::runs(
        "identifier_value_100000",
        format!(
            "static {n}: u8 = 9;\nstatic T: zuk::Map<u8, u8> = zuk::zuk_map! {{ 1u8 => {n} }};\n\
             fn main() {{ assert_eq!(T.get(&1), Some(&9)); }}\n",
            n = long_name
        ),
    ));
    // 20,000 array elements make one byte-array key.
    let elems: Vec<String> = (0..20_000).map(|i| (i % 256).to_string()).collect();
    cases.push(Case::runs(
        "array_key_20000_elements",
        format!(
            "static T: zuk::Map<[u8; 20000], u8> = zuk::zuk_map! {{ [{}] => 1 }};\n\
             fn main() {{\n\
                 let k: Vec<u8> = (0..20000u32).map(|i| (i % 256) as u8).collect();\n\
                 assert_eq!(T.get(&k[..]), Some(&1));\n\
             }}\n",
            elems.join(", ")
        ),
    ));

    // Ten thousand attributes and a doc comment of 1 MiB on one key; a
    // `#[cfg]` after such a run is found at its place.
    let attrs = "#[allow(unused)] ".repeat(10_000);
    cases.push(Case::runs(
        "attributes_on_key_10000",
        format!(
            "#[allow(unused_doc_comments)]\n\
             static T: zuk::Map<u8, u8> = zuk::zuk_map! {{\n    /// {}\n    {}1u8 => 1,\n}};\n\
             fn main() {{ assert_eq!(T.get(&1), Some(&1)); }}\n",
            "d".repeat(mib),
            attrs
        ),
    ));
    cases.push(Case::errors(
        "cfg_after_10000_attributes",
        table("Set", "u8", &format!("{}#[cfg(test)] 1u8,", attrs)),
        &[(
            "`#[cfg]` on a key is not supported: the keys of a table are fixed when it is built",
            &at(2, 5 + attrs.len(), 12),
        )],
    ));

    // Ten thousand digits overflow every integer type: the documented panic,
    // reported over the whole invocation.
    let panic_at = "1:32-3:2";
    for (name, key) in [
        ("decimal_u128", format!("{}u128", "7".repeat(10_000))),
        ("decimal_i8", format!("{}i8", "1".repeat(10_000))),
        ("hex_u64", format!("0x{}u64", "f".repeat(10_000))),
        ("binary_u128", format!("0b{}u128", "1".repeat(10_000))),
        ("array_element", format!("[{}]", "9".repeat(10_000))),
    ] {
        let source = format!(
            "pub static T: zuk::Set<u128> = zuk::zuk_set! {{\n    {},\n}};\n",
            key
        );
        cases.push(Case::errors(
            &format!("integer_key_10000_digits_{}", name),
            source,
            &[("proc macro panicked", panic_at)],
        ));
    }
    // As a value the same literal passes through; rustc rejects it.
    cases.push(Case::errors_among_rustc(
        "integer_value_10000_digits",
        table(
            "Map",
            "u8, u128",
            &format!("1u8 => {}u128,", "7".repeat(10_000)),
        ),
        &[],
    ));
    cases.push(Case::errors(
        "float_key_10000_digits",
        table("Set", "f64", &format!("{}.5,", "7".repeat(10_000))),
        &[(UNSUPPORTED, &at(2, 5, 10_002))],
    ));
    test_support::check(cases);
}

#[test]
fn malformed_literals() {
    // Literals that rustc's lexer passes to a macro as tokens, often with an
    // error of its own: none of them is a key. Each key starts at column 5.
    let mut cases = Vec::new();
    for (name, key) in [
        ("unknown_suffix", "1foo"),
        ("unknown_int_suffix", "1u7"),
        ("string_suffix", "\"a\"x"),
        ("char_suffix", "'a'x"),
        ("byte_string_suffix", "b\"a\"x"),
        ("float_suffix", "1.0foo"),
        ("empty_hex", "0x"),
        ("bad_binary_digit", "0b102u8"),
        ("bad_octal_digit", "0o8u8"),
        ("empty_exponent", "1e"),
        ("hex_float", "0x1.5"),
        ("unknown_escape", "\"\\q\""),
        ("surrogate_escape", "\"\\u{D800}\""),
        ("too_large_escape", "'\\u{110000}'"),
        ("two_chars", "'ab'"),
        ("non_ascii_byte", "b'é'"),
        ("high_escape_in_string", "\"\\x80\""),
        ("unicode_escape_in_bytes", "b\"\\u{41}\""),
        ("c_string", "c\"a\""),
        ("c_string_nul", "c\"a\\0\""),
    ] {
        // Before C strings (rustc 1.77) `c"a"` is the identifier `c` and a
        // string, so the key is the one-letter `c`.
        let mut pos = at(2, 5, key.chars().count());
        if key.starts_with("c\"") {
            pos = format!("{} | {}", pos, at(2, 5, 1));
        }
        cases.push(Case::errors_among_rustc(
            &format!("key_{}", name),
            table("Map", "u8, u8", &format!("{} => 1,", key)),
            &[(UNSUPPORTED, &pos)],
        ));
    }
    // Values are not evaluated: they come back as written, and rustc rejects
    // them. An unterminated raw string stops rustc before any macro runs.
    for (name, body) in [
        ("value_unknown_suffix", "1u8 => 1foo,"),
        ("value_string_suffix", "1u8 => \"a\"x,"),
        ("value_unknown_escape", "1u8 => \"\\q\","),
        ("unterminated_raw_string", "1u8 => r##\"a\"#,"),
    ] {
        cases.push(Case::errors_among_rustc(
            name,
            table("Map", "u8, u8", body),
            &[],
        ));
    }
    // Separators in odd places are still integers.
    cases.push(Case::runs(
        "underscores",
        "static T: zuk::Set<u8> = zuk::zuk_set! { 1__u8, 0x_f_u8, 0b__1_0u8 };\n\
         fn main() { assert!(T.contains(&1) && T.contains(&15) && T.contains(&2)); assert_eq!(T.len(), 3); }\n"
            .to_string(),
    ));
    test_support::check(cases);
}

#[test]
fn macro_rules_fragments() {
    // One declarative macro per fragment kind, forwarding its argument as a
    // key: line 1 is the macro (its `$k` at column `def`), line 2 the call.
    let def_col = |pattern: &str| -> usize {
        let head = format!("macro_rules! m {{ ({}) => {{ zuk::zuk_map! {{ ", pattern);
        head.chars().count() + 1
    };
    let source = |pattern: &str, arg: &str, main: &str| {
        format!(
            "macro_rules! m {{ ({}) => {{ zuk::zuk_map! {{ $k => 1u8, 200u8 => 2u8 }} }}; }}\n\
             static T: zuk::Map<u8, u8> = m!({});\n\
             fn main() {{ {} }}\n",
            pattern, arg, main
        )
    };
    // The call's argument starts at column 33 of line 2.
    let call = 33;
    let found = "assert_eq!(T.get(&7), Some(&1)); assert_eq!(T.get(&200), Some(&2));";
    let mut cases = Vec::new();
    for (kind, arg) in [
        ("expr", "7u8"),
        ("literal", "7u8"),
        ("tt", "7u8"),
        ("pat", "7u8"),
        ("pat_param", "7u8"),
        ("stmt", "7u8"),
        ("expr", "(((7u8)))"),
    ] {
        let pattern = format!("$k:{}", kind);
        let name = if arg.starts_with('(') {
            "expr_in_parens".to_string()
        } else {
            kind.to_string()
        };
        if arg.starts_with('(') {
            // Parentheses are not looked through: only invisible groups are.
            cases.push(Case::errors(
                &format!("fragment_{}", name),
                source(&pattern, arg, ""),
                &[(UNSUPPORTED, &at(1, def_col(&pattern), 2))],
            ));
        } else {
            cases.push(Case::runs(
                &format!("fragment_{}", name),
                source(&pattern, arg, found),
            ));
        }
    }
    // A fragment inside another fragment: two invisible groups.
    cases.push(Case::runs(
        "fragment_expr_twice",
        "macro_rules! inner { ($k:expr) => { zuk::zuk_map! { $k => 1u8, 200u8 => 2u8 } }; }\n\
         macro_rules! outer { ($k:expr) => { inner!($k) }; }\n\
         static T: zuk::Map<u8, u8> = outer!(7u8);\n\
         fn main() { assert_eq!(T.get(&7), Some(&1)); }\n"
            .to_string(),
    ));
    // Fragments that are no key: the error points at `$k` where the fragment
    // arrives as an invisible group, at the argument itself where it arrives
    // as plain tokens (identifiers, lifetimes, visibility, items).
    for (kind, arg, at_def, message) in [
        ("ty", "u8", true, UNSUPPORTED),
        ("block", "{ 7u8 }", true, UNSUPPORTED),
        ("path", "seven", true, UNSUPPORTED),
        ("meta", "doc = \"x\"", true, UNSUPPORTED),
        ("ident", "seven", false, UNSUPPORTED),
        ("lifetime", "'a", false, "expected expression"),
        ("vis", "pub", false, "expected expression"),
        ("item", "fn f() {}", false, "expected expression"),
    ] {
        let pattern = format!("$k:{}", kind);
        let pos = if at_def {
            at(1, def_col(&pattern), 2)
        } else {
            let len = match kind {
                "ident" => 5,
                "vis" => 3,
                _ => 2,
            };
            at(2, call, len)
        };
        cases.push(Case::errors(
            &format!("fragment_{}", kind),
            source(&pattern, arg, ""),
            &[(message, &pos)],
        ));
    }
    // An empty visibility is an empty invisible group, which is skipped.
    cases.push(Case::runs(
        "fragment_empty_vis",
        "macro_rules! m { ($v:vis x) => { zuk::zuk_map! { $v 7u8 => 1u8, $v 200u8 => $v 2u8 } }; }\n\
         static T: zuk::Map<u8, u8> = m!(x);\n\
         fn main() { assert_eq!(T.get(&7), Some(&1)); assert_eq!(T.get(&200), Some(&2)); }\n"
            .to_string(),
    ));
    // Values from fragments come back unchanged.
    cases.push(Case::runs(
        "fragment_values",
        "macro_rules! m { ($b:block, $e:expr, $l:literal, $p:path) => { zuk::zuk_map! { 1u8 => $b, 2u8 => $e, 3u8 => $l, 4u8 => $p } }; }\n\
         const C: u8 = 40;\n\
         static T: zuk::Map<u8, u8> = m!({ 10 }, 10 + 10, 30, C);\n\
         fn main() { for k in 1..=4u8 { assert_eq!(T.get(&k), Some(&(k * 10))); } }\n"
            .to_string(),
    ));
    test_support::check(cases);
}

#[test]
fn unicode() {
    let mut cases = Vec::new();
    // Combining marks (é precomposed and decomposed are two keys), right-to-
    // left text, a zero-width joiner, an escaped direction override, astral
    // characters, and non-ASCII identifiers (which rustc normalises, unlike
    // string contents).
    cases.push(Case::runs(
        "keys_and_values",
        "static CAFÉ: u8 = 9;\n\
         static T: zuk::Map<&str, u8> = zuk::zuk_map! {\n\
             \"é\" => 1,\n\
             \"e\u{301}\" => 2,\n\
             \"שלום עולם\" => 3,\n\
             \"مرحبا\" => 4,\n\
             \"a\u{200D}b\" => 5,\n\
             \"\\u{202E}abc\" => 6,\n\
             \"日本語\" => { const GRÖSSE: u8 = 7; GRÖSSE },\n\
             \"🦀\" => CAFE\u{301},\n\
             \"\" => 0,\n\
         };\n\
         static C: zuk::Set<char> = zuk::zuk_set! { 'é', 'ש', '🦀', '\u{301}', '\\u{10FFFF}', '\\u{202E}' };\n\
         fn main() {\n\
             assert_eq!(T.get(\"é\"), Some(&1));\n\
             assert_eq!(T.get(\"e\\u{301}\"), Some(&2));\n\
             assert_eq!(T.get(\"שלום עולם\"), Some(&3));\n\
             assert_eq!(T.get(\"مرحبا\"), Some(&4));\n\
             assert_eq!(T.get(\"a\\u{200D}b\"), Some(&5));\n\
             assert_eq!(T.get(\"ab\"), None);\n\
             assert_eq!(T.get(\"\\u{202E}abc\"), Some(&6));\n\
             assert_eq!(T.get(\"日本語\"), Some(&7));\n\
             assert_eq!(T.get(\"🦀\"), Some(&9));\n\
             assert_eq!(T.len(), 9);\n\
             assert!(C.contains(&'\\u{301}') && C.contains(&'\\u{10FFFF}') && !C.contains(&'e'));\n\
         }\n"
        .to_string(),
    ));
    // Unicode whitespace between tokens (line separator, left-to-right mark).
    cases.push(Case::runs(
        "unicode_whitespace",
        "static T: zuk::Map<u8, u8> = zuk::zuk_map! {\u{2028}1u8\u{200E}=>\u{2029}1,\u{85}2u8 => 2 };\n\
         fn main() { assert_eq!(T.get(&1), Some(&1)); assert_eq!(T.get(&2), Some(&2)); }\n"
            .to_string(),
    ));
    // Spans of errors count characters, not bytes.
    cases.push(Case::errors(
        "identifier_key",
        table("Set", "u8", "\"ключ\", ключ,"),
        &[(UNSUPPORTED, &at(2, 13, 4))],
    ));
    cases.push(Case::errors(
        "duplicate_escaped",
        table("Set", "&str", "\"日本\", \"\\u{65e5}\\u{672c}\","),
        &[("duplicate key", &at(2, 11, 18))],
    ));
    cases.push(Case::errors(
        "clash_message_quotes_the_keys",
        table("Set", "char", "'é', 233u32,"),
        &[(
            "key `233u32` is hashed as the same bytes as key `'é'`, so no table can tell them apart; \
             use one key type for the whole table",
            &at(2, 10, 6),
        )],
    ));
    // A raw direction override inside a literal is rustc's error (a lint
    // that denies it); the macro has nothing to add.
    cases.push(Case::errors_among_rustc(
        "raw_direction_override",
        table("Set", "&str", "\"a\u{202E}b\","),
        &[],
    ));
    test_support::check(cases);
}

#[test]
fn derive_wrapper() {
    // The derive-kind registration gets whatever item it is attached to.
    let packed = |name: &str, body: &str| {
        format!(
            "#[derive(zuk::_expr_shim_zuk_map)]\n#[allow(dead_code)]\nenum ZukInput {{ {} = (stringify!({}), 0).1, }}\n\
             static T: zuk::Map<u8, u8> = proc_macro_call!();\nfn main() {{ assert_eq!(T.get(&1), Some(&2)); }}\n",
            name, body
        )
    };
    let derive_at = at(1, 10, 23);
    let mut cases = vec![
        Case::runs("packed_body", packed("Value", "1u8 => 2")),
        Case::errors(
            "unit_struct",
            "#[derive(zuk::_expr_shim_zuk_map)]\nstruct S;\n".to_string(),
            &[("proc-macro derive panicked", &derive_at)],
        ),
        Case::errors(
            "name_out_of_range",
            packed("Nested99999999999999999999", "1u8 => 2"),
            &[
                ("proc-macro derive panicked", &derive_at),
                (
                    "cannot find macro `proc_macro_call` in this scope",
                    &at(4, 30, 15),
                ),
            ],
        ),
    ];
    // A body nested past the limit is refused before the wrapper runs: the
    // error stands at the first group too deep, and no macro is defined. The
    // enum's braces and the two parentheses count towards the limit.
    let deep = packed("Value", &format!("1u8 => {}", nest("(", DEEP_BODY, "1")));
    cases.push(Case::errors(
        "deep_body",
        deep,
        &[
            (NESTED_TOO_DEEPLY, &too_deep_at_derive()),
            (
                "cannot find macro `proc_macro_call` in this scope",
                &at(4, 30, 15),
            ),
        ],
    ));
    test_support::check(cases);
}

/// Deep enough to pass the limit, shallow enough for rustc 1.63's own stack.
const DEEP_BODY: usize = 300;

/// The first group past the limit in `packed("Value", "1u8 => (((...")`:
/// the enum's braces, the discriminant's parentheses and stringify!'s make
/// three levels, so the body's group at depth 254 is the 257th.
fn too_deep_at_derive() -> String {
    // Line 3: `enum ZukInput { Value = (stringify!(1u8 => ` is 43 characters.
    let open = 44 + 253;
    let len = 2 * (DEEP_BODY - 254) + 3;
    at(3, open, len)
}
