//! Looks words up in two tables that `zuk` builds while this program compiles.
//!
//! Run with words to look up, e.g. `zuk-demo amp copy while foo`; without any,
//! it looks up a few of its own.

/// HTML named character references.
static ENTITIES: zuk::Map<&'static str, char> = zuk::zuk_map! {
    "amp" => '&', "lt" => '<', "gt" => '>', "quot" => '"', "apos" => '\'',
    "nbsp" => '\u{a0}', "copy" => '©', "reg" => '®', "trade" => '™',
    "deg" => '°', "plusmn" => '±', "times" => '×', "divide" => '÷',
    "micro" => 'µ', "para" => '¶', "sect" => '§', "middot" => '·',
    "laquo" => '«', "raquo" => '»', "ldquo" => '“', "rdquo" => '”',
    "lsquo" => '‘', "rsquo" => '’', "ndash" => '–', "mdash" => '—',
    "hellip" => '…', "bull" => '•', "dagger" => '†', "Dagger" => '‡',
    "permil" => '‰', "euro" => '€', "pound" => '£', "yen" => '¥', "cent" => '¢',
    "larr" => '←', "rarr" => '→', "uarr" => '↑', "darr" => '↓', "harr" => '↔',
    "alpha" => 'α', "beta" => 'β', "gamma" => 'γ', "delta" => 'δ', "pi" => 'π',
    "sigma" => 'σ', "omega" => 'ω', "Omega" => 'Ω', "infin" => '∞', "ne" => '≠',
    "le" => '≤', "ge" => '≥', "asymp" => '≈', "sum" => '∑', "radic" => '√',
    "hearts" => '♥', "spades" => '♠', "clubs" => '♣', "diams" => '♦',
};

/// Rust's strict and reserved keywords.
static KEYWORDS: zuk::Set<&'static str> = zuk::zuk_set! {
    "as", "async", "await", "break", "const", "continue", "crate", "dyn", "else",
    "enum", "extern", "false", "fn", "for", "if", "impl", "in", "let", "loop",
    "match", "mod", "move", "mut", "pub", "ref", "return", "self", "Self",
    "static", "struct", "super", "trait", "true", "type", "unsafe", "use",
    "where", "while", "abstract", "become", "box", "do", "final", "macro",
    "override", "priv", "try", "typeof", "unsized", "virtual", "yield",
};

fn main() {
    let args: Vec<String> = std::env::args().skip(1).collect();
    let words: Vec<&str> = if args.is_empty() {
        vec!["amp", "copy", "hellip", "euro", "while", "async", "zuk"]
    } else {
        args.iter().map(String::as_str).collect()
    };

    println!(
        "{} entities and {} keywords, each found in one probe\n",
        ENTITIES.len(),
        KEYWORDS.len()
    );
    for word in words {
        match ENTITIES.get(word) {
            Some(c) => println!("&{};\tentity  -> {} (U+{:04X})", word, c, *c as u32),
            None if KEYWORDS.contains(word) => println!("{}\tkeyword", word),
            None => println!("{}\tnot found", word),
        }
    }
}
