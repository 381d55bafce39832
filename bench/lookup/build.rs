//! Writes the benchmark's tables as Rust source: for every key kind and size,
//! a `zuk_map!`, a `zuk_fast_map!` and a `zuk_ordered_map!`, the same pairs
//! as a sorted static array, the misses, and for text a `zuk_fast_map!` that
//! ignores ASCII case and, up to 4,096 keys, a `match`. The keys come from a fixed seed (and the
//! word list), so every build benchmarks the same tables.
//!
//! Environment: ZUK_LOOKUP_SIZES (comma-separated, default
//! 16,256,4096,65536), ZUK_LOOKUP_WORDS (default /usr/share/dict/words).

use std::collections::HashSet;
use std::env;
use std::fmt::Write as _;
use std::fs;
use std::path::PathBuf;

/// `match` arms beyond this many keys take rustc too long for a benchmark.
const MATCH_LIMIT: usize = 4096;

#[path = "src/split_mix.rs"]
mod split_mix;
use split_mix::SplitMix;

/// One key kind: its Rust types and its keys written as literals.
struct Kind {
    /// Module prefix and the name the benchmark prints.
    name: &'static str,
    /// The `Kind` impl in main.rs.
    marker: &'static str,
    key_type: &'static str,
    /// What a lookup takes by reference.
    query_type: &'static str,
    /// Hit keys as literals, in value order; then the pool of misses.
    keys: Vec<String>,
    /// Bytes that sort like the hit keys do in Rust.
    order: Vec<Vec<u8>>,
    misses: Vec<String>,
    text: bool,
}

/// `count` distinct values from `draw`, in drawing order.
fn distinct<T: std::hash::Hash + Eq + Clone>(count: usize, mut draw: impl FnMut() -> T) -> Vec<T> {
    let mut seen = HashSet::new();
    let mut out = Vec::with_capacity(count);
    while out.len() < count {
        let v = draw();
        if seen.insert(v.clone()) {
            out.push(v);
        }
    }
    out
}

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-env-changed=ZUK_LOOKUP_SIZES");
    println!("cargo:rerun-if-env-changed=ZUK_LOOKUP_WORDS");
    let sizes: Vec<usize> = env::var("ZUK_LOOKUP_SIZES")
        .unwrap_or_else(|_| "16,256,4096,65536".to_string())
        .split(',')
        .map(|s| {
            s.trim()
                .parse()
                .expect("ZUK_LOOKUP_SIZES: comma-separated sizes")
        })
        .collect();
    let max = *sizes.iter().max().expect("at least one size");
    let words_path =
        env::var("ZUK_LOOKUP_WORDS").unwrap_or_else(|_| "/usr/share/dict/words".into());
    println!("cargo:rerun-if-changed={words_path}");
    let mut words: Vec<String> = fs::read_to_string(&words_path)
        .unwrap_or_else(|e| panic!("{words_path}: {e} (install the wamerican package)"))
        .lines()
        .map(str::to_string)
        .collect();
    words.sort();
    words.dedup();
    // Words that differ only in ASCII case ("Polish", "polish") are one key
    // of a table that ignores case: keep the first, so that every table
    // holds the same keys and no miss is a hit there.
    let mut folded = HashSet::new();
    words.retain(|w| folded.insert(w.to_ascii_lowercase()));

    let mut rng = SplitMix(0x5eed_0f2e);
    rng.shuffle(&mut words);
    let ints32 = distinct(2 * max, || rng.next() as u32);
    let ints64 = distinct(2 * max, || rng.next());
    let chars = distinct(2 * max, || loop {
        if let Some(c) = char::from_u32((rng.next() % 0x11_0000) as u32) {
            break c;
        }
    });
    let bytes = distinct(2 * max, || {
        let (a, b) = (rng.next().to_le_bytes(), rng.next().to_le_bytes());
        let mut k = [0u8; 16];
        k[..8].copy_from_slice(&a);
        k[8..].copy_from_slice(&b);
        k
    });

    let mut out = String::new();
    let mut cases = String::new();
    // Misses are of the same kind and length distribution as the hits: other
    // words, other random values.
    for &n in &sizes {
        let mut kinds = Vec::new();
        if words.len() > n {
            let rest = &words[n..];
            let quote = |w: &[String]| w.iter().map(|w| format!("{w:?}")).collect();
            kinds.push(Kind {
                name: "words",
                marker: "Str",
                key_type: "&'static str",
                query_type: "str",
                keys: quote(&words[..n]),
                order: words[..n].iter().map(|w| w.as_bytes().to_vec()).collect(),
                misses: quote(&rest[..rest.len().min(n)]),
                text: true,
            });
        }
        // Misses keep the hits' lengths and prefix length: `kez` for `key`.
        kinds.push(Kind {
            name: "key",
            marker: "Str",
            key_type: "&'static str",
            query_type: "str",
            keys: (0..n).map(|i| format!("\"key{i}\"")).collect(),
            order: (0..n).map(|i| format!("key{i}").into_bytes()).collect(),
            misses: (0..n).map(|i| format!("\"kez{i}\"")).collect(),
            text: true,
        });
        // Integer-like kinds: hits from the first half of one distinct draw,
        // misses from the second.
        let scalar = |name,
                      marker,
                      key_type,
                      sort: &dyn Fn(usize) -> Vec<u8>,
                      lit: &dyn Fn(usize) -> String| Kind {
            name,
            marker,
            key_type,
            query_type: key_type,
            keys: (0..n).map(lit).collect(),
            order: (0..n).map(sort).collect(),
            misses: (max..max + n).map(lit).collect(),
            text: false,
        };
        kinds.push(scalar(
            "u32",
            "U32",
            "u32",
            &|i| ints32[i].to_be_bytes().to_vec(),
            &|i| format!("{}u32", ints32[i]),
        ));
        kinds.push(scalar(
            "u64",
            "U64",
            "u64",
            &|i| ints64[i].to_be_bytes().to_vec(),
            &|i| format!("{}u64", ints64[i]),
        ));
        kinds.push(scalar(
            "char",
            "Char",
            "char",
            &|i| (chars[i] as u32).to_be_bytes().to_vec(),
            &|i| format!("'\\u{{{:x}}}'", chars[i] as u32),
        ));
        kinds.push(scalar(
            "bytes16",
            "Bytes16",
            "[u8; 16]",
            &|i| bytes[i].to_vec(),
            &|i| {
                let items: Vec<String> = bytes[i].iter().map(|b| format!("{b:#04x}")).collect();
                format!("[{}u8, {}]", items[0], items[1..].join(", "))
            },
        ));

        for kind in &kinds {
            emit(&mut out, &mut cases, kind, n);
        }
    }

    let mut file = String::new();
    file.push_str("// Generated by build.rs.\n");
    file.push_str(&out);
    writeln!(file, "pub static CASES: &[Case] = &[\n{cases}];").unwrap();
    let path = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR")).join("cases.rs");
    fs::write(path, file).expect("writing cases.rs");
}

fn emit(out: &mut String, cases: &mut String, kind: &Kind, n: usize) {
    let module = format!("{}_{n}", kind.name);
    let key_type = kind.key_type;
    // A static's references are 'static without saying so.
    let elem_type = key_type.replace("&'static ", "&");
    let marker = kind.marker;
    writeln!(out, "pub mod {module} {{").unwrap();
    writeln!(out, "use crate::{{Bench, {marker}}};").unwrap();
    writeln!(
        out,
        "pub static ZUK: zuk::Map<{key_type}, u32> = zuk::zuk_map! {{"
    )
    .unwrap();
    for (i, k) in kind.keys.iter().enumerate() {
        writeln!(out, "{k} => {i},").unwrap();
    }
    writeln!(out, "}};").unwrap();
    writeln!(
        out,
        "pub static FAST: zuk::FastMap<{key_type}, u32> = zuk::zuk_fast_map! {{"
    )
    .unwrap();
    for (i, k) in kind.keys.iter().enumerate() {
        writeln!(out, "{k} => {i},").unwrap();
    }
    writeln!(out, "}};").unwrap();
    writeln!(
        out,
        "pub static ORDERED: zuk::OrderedMap<{key_type}, u32> = zuk::zuk_ordered_map! {{"
    )
    .unwrap();
    for (i, k) in kind.keys.iter().enumerate() {
        writeln!(out, "{k} => {i},").unwrap();
    }
    writeln!(out, "}};").unwrap();
    if kind.text {
        writeln!(
            out,
            "pub static FAST_CI: zuk::FastMap<zuk::IgnoreAsciiCase<{key_type}>, u32> = zuk::zuk_fast_map! {{\n#![ignore_ascii_case]"
        )
        .unwrap();
        for (i, k) in kind.keys.iter().enumerate() {
            writeln!(out, "{k} => {i},").unwrap();
        }
        writeln!(out, "}};").unwrap();
    }

    let mut sorted: Vec<usize> = (0..n).collect();
    sorted.sort_by(|&a, &b| kind.order[a].cmp(&kind.order[b]));
    writeln!(out, "pub static SORTED: [({elem_type}, u32); {n}] = [").unwrap();
    for i in sorted {
        writeln!(out, "({}, {i}),", kind.keys[i]).unwrap();
    }
    writeln!(out, "];").unwrap();
    writeln!(
        out,
        "pub static MISSES: [{elem_type}; {}] = [",
        kind.misses.len()
    )
    .unwrap();
    for k in &kind.misses {
        writeln!(out, "{k},").unwrap();
    }
    writeln!(out, "];").unwrap();

    let matcher = if kind.text && n <= MATCH_LIMIT {
        writeln!(
            out,
            "#[inline(never)]\npub fn by_match(k: &str) -> Option<u32> {{\nmatch k {{"
        )
        .unwrap();
        for (i, k) in kind.keys.iter().enumerate() {
            writeln!(out, "{k} => Some({i}),").unwrap();
        }
        writeln!(out, "_ => None,\n}}\n}}").unwrap();
        "Some(|q: &str| by_match(q))".to_string()
    } else {
        format!("None::<fn(&{}) -> Option<u32>>", kind.query_type)
    };
    // The contenders of this crate's newer tables, written out here where
    // their types are known: ordered for every kind, and for text the table
    // that ignores ASCII case and what it would replace.
    let q = if kind.text { "q.as_str()" } else { "q" };
    let mut extras = format!(
        "(crate::ORDERED, Box::new(|qs| crate::time(qs, |q| ORDERED.get({q}).copied()))),\n"
    );
    if kind.text {
        extras.push_str(
            "(crate::FAST_CI, Box::new(|qs| crate::time(qs, |q| FAST_CI.get(q.as_str()).copied()))),\n\
             (crate::STD_LOWER, Box::new(|qs| crate::time(qs, |q| lower.get(q)))),\n\
             (crate::BSEARCH_CI, Box::new(|qs| crate::time(qs, |q| crate::bsearch_ci(&folded, q)))),\n",
        );
    }
    let text_tables = if kind.text {
        "let lower = crate::LowerMap::new(&SORTED);\nlet folded = crate::folded_sorted(&SORTED);\n"
    } else {
        ""
    };
    writeln!(
        out,
        "pub fn hot(b: &mut Bench) {{\n\
         {text_tables}\
         b.hot::<{marker}, _, _, _>(\"{name}\", &ZUK, &FAST, &SORTED, &MISSES, |q| ZUK.get(q).copied(), |q| FAST.get(q).copied(), {matcher}, vec![\n{extras}]);\n\
         }}\n\
         pub fn cold(b: &mut Bench) {{\n\
         b.cold::<{marker}>(\"{name}\", &ZUK, &FAST, &ORDERED, &SORTED, &MISSES);\n\
         }}\n\
         }}",
        name = kind.name
    )
    .unwrap();
    writeln!(
        cases,
        "Case {{ kind: \"{}\", n: {n}, hot: {module}::hot, cold: {module}::cold }},",
        kind.name
    )
    .unwrap();
}
