//! The keys of the large tables, shared by the build script that generates
//! the tables and the tests that look every key up.

/// Entries of the large map and the large set.
pub const LARGE: u32 = 200_000;

/// SplitMix64: a bijection on u64, so distinct inputs give distinct keys.
pub fn mix(i: u64) -> u64 {
    let mut z = i.wrapping_add(0x9e37_79b9_7f4a_7c15);
    z = (z ^ (z >> 30)).wrapping_mul(0xbf58_476d_1ce4_e5b9);
    z = (z ^ (z >> 27)).wrapping_mul(0x94d0_49bb_1331_11eb);
    z ^ (z >> 31)
}

// Letters of the text keys: mostly plain, some that a literal must escape
// (quotes, backslashes, control characters, a text-direction override) and
// some beyond ASCII.
const LETTERS: &[char] = &[
    'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's',
    't', 'u', 'v', 'w', 'x', 'y', 'z', '_', '-', ' ', '.', '/', 'A', 'Z', '"', '\\', '\n', '\t',
    '\0', '\u{7f}', '\u{202e}', 'é', 'ß', '日', '🦀',
];

/// Text key `i`: 0 to 15 letters, then `#` and the number, so keys never
/// repeat (`#` is not a letter). Keys from LARGE on are absent from the map.
pub fn text_key(i: u32) -> String {
    let mut bits = mix(u64::from(i));
    let len = (bits % 16) as usize;
    bits /= 16;
    let mut s = String::new();
    for n in 0..len {
        if n % 8 == 7 {
            bits = mix(bits);
        }
        s.push(LETTERS[(bits % LETTERS.len() as u64) as usize]);
        bits /= LETTERS.len() as u64;
    }
    s.push('#');
    s.push_str(&i.to_string());
    s
}

/// Integer key `i` of the large set; from LARGE on, absent from it.
pub fn int_key(i: u32) -> u64 {
    mix(u64::from(i) ^ 0x5a5a_5a5a)
}
