//! Generates, with zuk_codegen: a 200,000-entry map, a 200,000-key set and
//! a 200,000-entry ordered map (src/keys.rs), tables of keys given as values that need escaping, and
//! one table per section of tools/tests/fixtures/kinds.tsv, both as
//! zuk_codegen writes it and as zuk_map!/zuk_set! over the same keys.

use std::env;
use std::fmt::Write as _;
use std::fs;
use std::path::{Path, PathBuf};

#[path = "src/keys.rs"]
mod keys;

type Result<T> = std::result::Result<T, Box<dyn std::error::Error>>;

fn main() -> Result<()> {
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=src/keys.rs");
    large(&out)?;
    typed(&out)?;
    kinds(&manifest.join("../../tools/tests/fixtures/kinds.tsv"), &out)?;
    families(&manifest.join("../../tools/tests/fixtures/kinds.tsv"), &out)?;
    Ok(())
}

/// The kinds fixture's tables again for the fast and ordered families, and
/// header names that ignore ASCII case in both, each also as the macro's
/// table over the same keys.
fn families(fixture: &Path, out: &Path) -> Result<()> {
    use zuk_codegen::{Family, Options};
    let text = fs::read_to_string(fixture)?;
    let (mut generated, mut macros, mut names) = (String::new(), String::new(), String::new());
    let mut sections: Vec<(Vec<String>, Vec<String>)> = Vec::new();
    for line in text.lines() {
        if let Some(header) = line.strip_prefix("// table\t") {
            sections.push((header.split('\t').map(String::from).collect(), Vec::new()));
        } else if !line.starts_with("//") && !line.is_empty() {
            sections
                .last_mut()
                .expect("a section header first")
                .1
                .push(line.to_string());
        }
    }
    let headers = [
        "Host",
        "Content-Type",
        "content-length",
        "ACCEPT",
        "X-Forwarded-For",
        "Été",
        "été",
    ];
    sections.push((
        ["HEADERS", "map", "&'static str", "u8"]
            .map(String::from)
            .to_vec(),
        headers
            .iter()
            .enumerate()
            .map(|(i, h)| format!("{:?}\t{}", h, i))
            .collect(),
    ));
    sections.push((
        ["MAGIC", "set", "&'static [u8]"].map(String::from).to_vec(),
        ["b\"GIF8\"", "b\"\\x89png\"", "b\"%Pdf-\""]
            .map(String::from)
            .to_vec(),
    ));
    for (header, lines) in &sections {
        let (name, kind, key_type) = (&header[0], &header[1], &header[2]);
        let fold = name == "HEADERS" || name == "MAGIC";
        for (family, label) in [(Family::Fast, "Fast"), (Family::Ordered, "Ordered")] {
            let options = Options::new(family).ignore_ascii_case(fold);
            let item = format!("{}_{}", name, label.to_uppercase());
            let key = if fold {
                format!("zuk::IgnoreAsciiCase<{}>", key_type)
            } else {
                key_type.clone()
            };
            let option = if fold { "#![ignore_ascii_case]\n" } else { "" };
            let mut body = String::new();
            let (ty, source, table) = if kind == "map" {
                let mut map = zuk_codegen::Map::with_options(key_type, &header[3], options);
                for line in lines {
                    let (k, v) = line.rsplit_once('\t').expect("key<TAB>value");
                    map.entry(k, v)?;
                    writeln!(body, "    {} => {},", k, v)?;
                }
                (
                    format!("zuk::{}Map<{}, {}>", label, key, header[3]),
                    map.build()?,
                    "map",
                )
            } else {
                let mut set = zuk_codegen::Set::with_options(key_type, options);
                for k in lines {
                    set.entry(k)?;
                    writeln!(body, "    {},", k)?;
                }
                (format!("zuk::{}Set<{}>", label, key), set.build()?, "set")
            };
            writeln!(generated, "pub static {}: {} = {};", item, ty, source)?;
            writeln!(
                macros,
                "pub static {}: {} = zuk::zuk_{}_{}! {{\n{}{}}};",
                item,
                ty,
                label.to_lowercase(),
                table,
                option,
                body
            )?;
            writeln!(names, "{},", item)?;
        }
    }
    fs::write(out.join("families_generated.rs"), generated)?;
    fs::write(out.join("families_macro.rs"), macros)?;
    fs::write(
        out.join("families_names.rs"),
        format!("for_each_table! {{ {} }}\n", names),
    )?;
    Ok(())
}

fn large(out: &Path) -> Result<()> {
    let mut map = zuk_codegen::Map::new("&'static str", "u32");
    for i in 0..keys::LARGE {
        let key = keys::text_key(i);
        // Half as values, half as literals written here (Debug writes a
        // valid Rust string literal).
        if i % 2 == 0 {
            map.entry_str(&key, &i.to_string())?;
        } else {
            map.entry(&format!("{:?}", key), &i.to_string())?;
        }
    }
    let mut set = zuk_codegen::Set::new("u64");
    for i in 0..keys::LARGE {
        set.entry_key(&keys::int_key(i))?;
    }
    // Over 65,536 entries, the ordered table's large layout: entries in
    // source order, an index per slot.
    let mut ordered = zuk_codegen::Map::with_family("u64", "u32", zuk_codegen::Family::Ordered);
    for i in 0..keys::LARGE {
        ordered.entry_key(&keys::int_key(i), &i.to_string())?;
    }
    let text = format!(
        "pub static MAP: zuk::Map<&'static str, u32> = {};\n\
         pub static SET: zuk::Set<u64> = {};\n\
         pub static ORDERED: zuk::OrderedMap<u64, u32> = {};\n",
        map.build()?,
        set.build()?,
        ordered.build()?
    );
    fs::write(out.join("large.rs"), text)?;
    Ok(())
}

// Keys given as values, written as literals by the core.
fn typed(out: &Path) -> Result<()> {
    let mut text = String::new();

    let mut bytes = zuk_codegen::Map::new("&'static [u8]", "u32");
    for b in 0..=255u8 {
        bytes.entry_bytes(&[b], &b.to_string())?;
        bytes.entry_bytes(&[b'x', b, b'"', b'\\'], &(256 + u32::from(b)).to_string())?;
    }
    bytes.entry_bytes(b"", "512")?;
    writeln!(
        text,
        "pub static BYTES: zuk::Map<&'static [u8], u32> = {};",
        bytes.build()?
    )?;

    let mut arrays = zuk_codegen::Map::new("[u8; 2]", "u32");
    for b in 0..=255u8 {
        arrays.entry_key(&[b, 255 - b], &b.to_string())?;
    }
    writeln!(
        text,
        "pub static ARRAYS: zuk::Map<[u8; 2], u32> = {};",
        arrays.build()?
    )?;

    let mut chars = zuk_codegen::Map::new("char", "u32");
    for (i, c) in CHARS.iter().enumerate() {
        chars.entry_key(c, &i.to_string())?;
    }
    writeln!(
        text,
        "pub static CHARS: zuk::Map<char, u32> = {};",
        chars.build()?
    )?;

    let mut ints = zuk_codegen::Set::new("i128");
    for v in INTS {
        ints.entry_key(v)?;
    }
    writeln!(text, "pub static INTS: zuk::Set<i128> = {};", ints.build()?)?;

    let mut flags = zuk_codegen::Map::new("bool", "u8");
    flags.entry_key(&false, "0")?.entry_key(&true, "1")?;
    writeln!(
        text,
        "pub static FLAGS: zuk::Map<bool, u8> = {};",
        flags.build()?
    )?;

    fs::write(out.join("typed.rs"), text)?;
    fs::write(
        out.join("typed_keys.rs"),
        format!(
            "pub const CHAR_KEYS: &[char] = &{:?};\npub const INT_KEYS: &[i128] = &{:?};\n",
            CHARS, INTS
        ),
    )?;
    Ok(())
}

const CHARS: &[char] = &[
    'a',
    '\'',
    '"',
    '\\',
    '\0',
    '\n',
    '\r',
    '\t',
    '\u{1}',
    '\u{7f}',
    '\u{80}',
    'é',
    '\u{202a}',
    '\u{202e}',
    '\u{2066}',
    '\u{2069}',
    '\u{feff}',
    '\u{ffff}',
    '\u{10ffff}',
    '🦀',
];

const INTS: &[i128] = &[i128::MIN, i128::MIN + 1, -1, 0, 1, i128::MAX];

// The tables of the kinds fixture, three ways: zuk_codegen's items, which
// must be byte for byte what zuk-gen wrote to kinds.rs; the same keys under
// zuk_map!/zuk_set!; and a list of the names for the comparison.
fn kinds(fixture: &Path, out: &Path) -> Result<()> {
    println!("cargo:rerun-if-changed={}", fixture.display());
    let text = fs::read_to_string(fixture)?;
    let mut generated = String::new();
    let mut macros = String::new();
    let mut names = String::new();
    let mut sections: Vec<(Vec<String>, Vec<String>)> = Vec::new();
    for line in text.lines() {
        if let Some(header) = line.strip_prefix("// table\t") {
            sections.push((header.split('\t').map(String::from).collect(), Vec::new()));
        } else if !line.starts_with("//") && !line.is_empty() {
            sections
                .last_mut()
                .expect("a section header first")
                .1
                .push(line.to_string());
        }
    }
    for (header, lines) in &sections {
        let (name, kind, key_type) = (&header[0], &header[1], &header[2]);
        writeln!(names, "{},", name)?;
        if kind == "map" {
            let value_type = &header[3];
            let mut map = zuk_codegen::Map::new(key_type, value_type);
            let mut body = String::new();
            for line in lines {
                // A key may hold a tab; the fixture's values do not.
                let (key, value) = line.rsplit_once('\t').expect("key<TAB>value");
                map.entry(key, value)?;
                writeln!(body, "    {} => {},", key, value)?;
            }
            let ty = format!("zuk::Map<{}, {}>", key_type, value_type);
            writeln!(generated, "pub static {}: {} = {};", name, ty, map.build()?)?;
            writeln!(
                macros,
                "pub static {}: {} = zuk::zuk_map! {{\n{}}};",
                name, ty, body
            )?;
        } else {
            let mut set = zuk_codegen::Set::new(key_type);
            let mut body = String::new();
            for key in lines {
                set.entry(key)?;
                writeln!(body, "    {},", key)?;
            }
            let ty = format!("zuk::Set<{}>", key_type);
            writeln!(generated, "pub static {}: {} = {};", name, ty, set.build()?)?;
            writeln!(
                macros,
                "pub static {}: {} = zuk::zuk_set! {{\n{}}};",
                name, ty, body
            )?;
        }
    }
    fs::write(out.join("kinds_generated.rs"), generated)?;
    fs::write(out.join("kinds_macro.rs"), macros)?;
    fs::write(
        out.join("kinds_names.rs"),
        format!("for_each_kind! {{ {} }}\n", names),
    )?;
    Ok(())
}
