//! The fast family's hash and table rules against the vectors that the
//! generator's C++ side writes: every key kind in every form a lookup may take,
//! and whole generated tables, whose keys must come out in their slots.

use std::convert::TryInto;

use zuk::fast_hash::{bucket, bucket_count, hash_bytes, locate, slot, tag};
use zuk::ZukHash;

const VECTORS: &str = include_str!("../../../core/generator/tests/fixtures/fast_vectors.txt");

fn bytes_of(hex: &str) -> Vec<u8> {
    if hex == "-" {
        return Vec::new();
    }
    (0..hex.len())
        .step_by(2)
        .map(|i| u8::from_str_radix(&hex[i..i + 2], 16).unwrap())
        .collect()
}

/// The hash of `bytes` as a `[u8; N]` and a `&[u8; N]`, for the lengths the
/// vectors use.
fn array_hash(bytes: &[u8], seed: u64) -> Option<u64> {
    macro_rules! lengths {
        ($($n:literal)*) => {
            match bytes.len() {
                $($n => {
                    let a: [u8; $n] = bytes.try_into().unwrap();
                    assert_eq!((&a).zuk_fast_hash(seed), a.zuk_fast_hash(seed));
                    Some(a.zuk_fast_hash(seed))
                })*
                _ => None,
            }
        };
    }
    lengths!(0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28
             29 30 31 32 33 40 100)
}

/// The hash of a key given as KIND VALUE, checked to be the same in every
/// form that can look it up.
fn hash_of(kind: &str, value: &str, seed: u64) -> u64 {
    macro_rules! int {
        ($t:ty) => {{
            let v: $t = value.parse().unwrap();
            assert_eq!((&v).zuk_fast_hash(seed), v.zuk_fast_hash(seed));
            assert_eq!(v.to_le_bytes().zuk_fast_hash(seed), v.zuk_fast_hash(seed));
            v.zuk_fast_hash(seed)
        }};
    }
    match kind {
        "bytes" | "str" => {
            let b = bytes_of(value);
            let h = b.as_slice().zuk_fast_hash(seed);
            assert_eq!(b.zuk_fast_hash(seed), h, "Vec<u8>");
            if let Some(a) = array_hash(&b, seed) {
                assert_eq!(a, h, "array of {}", b.len());
            }
            if kind == "str" {
                let s = std::str::from_utf8(&b).unwrap();
                assert_eq!(s.zuk_fast_hash(seed), h, "str {:?}", s);
                assert_eq!((&s).zuk_fast_hash(seed), h);
            }
            h
        }
        "char" => {
            let c = char::from_u32(value.parse().unwrap()).unwrap();
            assert_eq!(c.zuk_fast_hash(seed), (c as u32).zuk_fast_hash(seed));
            c.zuk_fast_hash(seed)
        }
        "bool" => {
            let b = value == "1";
            assert_eq!(b.zuk_fast_hash(seed), (b as u8).zuk_fast_hash(seed));
            b.zuk_fast_hash(seed)
        }
        "u8" => int!(u8),
        "u16" => int!(u16),
        "u32" => int!(u32),
        "u64" => int!(u64),
        "u128" => int!(u128),
        "i8" => int!(i8),
        "i16" => int!(i16),
        "i32" => int!(i32),
        "i64" => int!(i64),
        "i128" => int!(i128),
        _ => panic!("unknown kind {}", kind),
    }
}

fn num<T: std::str::FromStr>(s: &str) -> T
where
    T::Err: std::fmt::Debug,
{
    s.parse().unwrap()
}

#[test]
fn vectors_from_the_generator() {
    let mut lines = VECTORS
        .lines()
        .map(str::trim)
        .filter(|l| !l.is_empty() && !l.starts_with('#'));
    let mut records = 0;
    let mut end = None;
    while let Some(line) = lines.next() {
        let f: Vec<&str> = line.split_whitespace().collect();
        records += 1;
        match f[0] {
            "hash" => {
                assert_eq!(hash_of(f[1], f[2], num(f[3])), num::<u64>(f[4]), "{}", line);
            }
            "rule" => {
                let (h, buckets, n, pilot): (u64, u32, u32, u64) =
                    (num(f[1]), num(f[2]), num(f[3]), num(f[4]));
                assert_eq!(bucket(h, buckets), num::<u32>(f[6]), "{}", line);
                assert_eq!(slot(h, pilot, n), num::<u32>(f[7]), "{}", line);
                assert_eq!(tag(h), num::<u8>(f[8]), "{}", line);
            }
            "pilot" => {
                // ceil(d * 2^56 / n) * 256 + index
                let (index, d, n): (u64, u128, u128) = (num(f[1]), num(f[2]), num(f[3]));
                let turn = (((d << 56) + n - 1) / n) as u64;
                assert_eq!((turn << 8) | index, num::<u64>(f[5]), "{}", line);
            }
            "table" => {
                let (name, seed, n): (&str, u64, usize) = (f[1], num(f[2]), num(f[3]));
                records += 1 + n;
                let words: Vec<u64> = lines
                    .next()
                    .unwrap()
                    .split_whitespace()
                    .skip(1)
                    .map(num)
                    .collect();
                assert_eq!(words.len(), bucket_count(n), "{}", name);
                let mut taken = vec![false; n];
                for _ in 0..n {
                    let k: Vec<&str> = lines.next().unwrap().split_whitespace().collect();
                    let h = hash_of(k[1], k[2], seed);
                    let s = locate(h, &words, n).unwrap();
                    assert_eq!(s, num::<usize>(k[3]), "{}: {:?}", name, k);
                    assert_eq!(tag(h), num::<u8>(k[4]), "{}: {:?}", name, k);
                    assert!(!taken[s], "{}: slot {} twice", name, s);
                    taken[s] = true;
                }
            }
            "end" => end = Some(num::<usize>(f[1])),
            _ => panic!("unknown record {}", line),
        }
    }
    assert_eq!(end, Some(records - 1), "the file is cut short");
}

#[test]
fn empty_table_locates_nothing() {
    for h in [0, 1, u64::MAX] {
        assert_eq!(locate(h, &[], 0), None);
    }
}

/// A key type of another crate: it only appends its encoding, in pieces.
struct Pieces<'a>(&'a [u8], usize);

impl ZukHash for Pieces<'_> {
    fn zuk_hash(&self, state: &mut zuk::Hasher) {
        state.write(&[]);
        for piece in self.0.chunks(self.1) {
            state.write(piece);
        }
    }
}

#[test]
fn other_types_hash_like_their_encoding() {
    let bytes: Vec<u8> = (0..80u32).map(|i| (i * 37 + 11) as u8).collect();
    for len in 0..=bytes.len() {
        let b = &bytes[..len];
        for piece in [1, 2, 3, 7, 8, 15, 16, 17, 31, 33, 80] {
            for seed in [0, 3213172566270843353, u64::MAX] {
                assert_eq!(
                    Pieces(b, piece).zuk_fast_hash(seed),
                    hash_bytes(b, seed),
                    "{} bytes in pieces of {}",
                    len,
                    piece
                );
            }
        }
        assert_eq!(
            Pieces(b, 5).zuk_hash128(0, 7),
            b.zuk_hash128(0, 7),
            "SipHash of {} bytes",
            len
        );
    }
}

/// A small deterministic stream of bytes drawn from `pool`.
fn draw(state: &mut u64, pool: &[u8], len: usize) -> Vec<u8> {
    (0..len)
        .map(|_| {
            *state = state
                .wrapping_mul(6364136223846793005)
                .wrapping_add(1442695040888963407);
            pool[(*state >> 33) as usize % pool.len()]
        })
        .collect()
}

#[test]
fn folding_takes_exactly_the_ascii_letters() {
    use zuk::fast_hash::{fold_word, letters};
    for b in 0..=255u8 {
        for at in 0..8 {
            let around = 0x5a41_617a_4060_5b7bu64 & !(0xff << (8 * at));
            let w = around | (b as u64) << (8 * at);
            let byte = |w: u64| (w >> (8 * at)) as u8;
            assert_eq!(byte(fold_word(w)), b.to_ascii_lowercase(), "{b:#x} at {at}");
            assert_eq!(
                byte(letters(w)),
                if b.is_ascii_alphabetic() { 0x20 } else { 0 }
            );
            assert_eq!(fold_word(w) & !(0xff << (8 * at)), fold_word(around));
        }
    }
}

#[test]
fn the_coarse_fold_sets_bit_five_where_bit_six_is() {
    use zuk::fast_hash::coarse_fold_word;
    for b in 0..=255u8 {
        let coarse = b | ((b >> 1) & 0x20);
        if b.is_ascii_uppercase() {
            assert_eq!(coarse, b.to_ascii_lowercase());
        }
        for at in 0..8 {
            let around = 0xff41_617a_4060_5b7bu64 & !(0xff << (8 * at));
            let w = around | (b as u64) << (8 * at);
            assert_eq!(
                (coarse_fold_word(w) >> (8 * at)) as u8,
                coarse,
                "{b:#x} at {at}"
            );
            assert_eq!(
                coarse_fold_word(w) & !(0xff << (8 * at)),
                coarse_fold_word(around)
            );
        }
    }
}

/// Under a seed whose top bit is clear the folded hash is the hash of the
/// coarsely folded bytes, under one whose top bit is set that of the
/// lower-cased bytes; either way every spelling in another ASCII case hashes
/// alike, and the lookup compares as `eq_ignore_ascii_case` does.
#[test]
fn the_folded_hash_is_the_hash_of_the_folded_bytes() {
    use zuk::fast_hash::{eq_folded, find_folded, hash_bytes_folded, EXACT_FOLD_SEED};
    let pool = [
        b'a', b'Z', b'q', b'M', b'@', b'[', b'`', b'{', 0x80, 0xc3, 0xe9, 0xc9, b'0', 0,
    ];
    let seeds = [
        0,
        3213172566270843353,
        EXACT_FOLD_SEED,
        EXACT_FOLD_SEED | 3213172566270843353,
        u64::MAX,
    ];
    let mut state = 1;
    for len in 0..=70 {
        for _ in 0..8 {
            let k = draw(&mut state, &pool, len);
            let (lower, upper) = (k.to_ascii_lowercase(), k.to_ascii_uppercase());
            let coarse: Vec<u8> = k.iter().map(|b| b | ((b >> 1) & 0x20)).collect();
            for seed in seeds {
                let h = hash_bytes_folded(&k, seed);
                let folded = if seed & EXACT_FOLD_SEED == 0 {
                    &coarse
                } else {
                    &lower
                };
                assert_eq!(h, hash_bytes(folded, seed), "{:?}", k);
                assert_eq!(h, hash_bytes_folded(&upper, seed));
            }
            // The comparison agrees with the standard library's, also for
            // bytes that differ in bit 5 outside the letters.
            let other = draw(&mut state, &pool, len);
            let mut near = k.clone();
            if let Some(b) = near.get_mut(len / 2) {
                *b ^= 0x20;
            }
            for q in [&k, &upper, &lower, &other, &near] {
                assert_eq!(
                    eq_folded(&k, q),
                    k.eq_ignore_ascii_case(q),
                    "{:?} {:?}",
                    k,
                    q
                );
                // The lookup compares as the comparison does, with the hash.
                for seed in [7, EXACT_FOLD_SEED | 7] {
                    let found = find_folded(q, seed, |h| {
                        assert_eq!(h, hash_bytes_folded(q, seed));
                        Some((3, &k[..]))
                    });
                    assert_eq!(found.is_some(), k.eq_ignore_ascii_case(q));
                }
            }
            assert!(!eq_folded(&k, &[&k[..], b"a"].concat()));
        }
    }
}
