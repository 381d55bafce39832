//! The fast family's slot rule against a cheaper one that it could have had,
//! on `u64` hits and misses, and what the cheaper one costs the generator.
//!
//! The family's rule: `slot(h, pilot, n)`, the hash times the odd multiplier
//! that the pilot's low byte selects, plus the pilot, scaled to `[0, n)`.
//! The pilot is a rotation of the whole table under that multiplier, which
//! is what lets the generator scan every displacement of a bucket at once
//! with a bitmap. The cheaper rule multiplies by the pilot itself (an odd
//! word) and nothing else: three instructions fewer on every lookup, but
//! pilots that are only random multipliers, tried one by one.
//!
//! Both tables are laid out here, by a plain search, for the same keys, with
//! the family's hash, buckets and tags, and looked up with their sizes as
//! constants, as in a `static`; an Fx-hashed `HashMap` is the reference.
//! Contenders run in turn, in rotated order, round after round; the ratios
//! are medians of per-round ratios.
//!
//! usage: slot_rules [--rounds N]
use std::hint::black_box;
use std::time::Instant;

use zuk::fast_hash::{bucket, bucket_count, slot, tag};
use zuk::ZukHash;

#[path = "../fx.rs"]
mod fx;
#[path = "../split_mix.rs"]
mod split_mix;

use fx::FxMap;
use split_mix::SplitMix;

/// The cheaper rule: the hash times the pilot, scaled to `[0, n)`.
#[inline(always)]
fn slot_by_multiplier(h: u64, pilot: u64, n: u32) -> u32 {
    ((h.wrapping_mul(pilot) as u128 * n as u128) >> 64) as u32
}

/// The `i`th pilot that the cheaper rule tries: an odd pseudo-random word.
fn multiplier(i: u64) -> u64 {
    SplitMix(i).next() | 1
}

/// The family's pilot that turns the table by `d` of `n` slots under
/// multiplier `index`.
fn ring_pilot(index: u64, d: u64, n: u64) -> u64 {
    ((((((d as u128) << 56) + n as u128 - 1) / n as u128) as u64) << 8) | index
}

#[derive(Clone, Copy, PartialEq)]
enum Rule {
    Family,
    Multiplier,
}

#[inline(always)]
fn slot_of(rule: Rule, h: u64, pilot: u64, n: u32) -> u32 {
    match rule {
        Rule::Family => slot(h, pilot, n),
        Rule::Multiplier => slot_by_multiplier(h, pilot, n),
    }
}

/// A table of `N` `u64` keys in `B` buckets, laid out under one rule.
struct Table<const N: usize, const B: usize> {
    seed: u64,
    pilots: Vec<u64>,
    tags: Vec<u8>,
    entries: Vec<(u64, u32)>,
}

impl<const N: usize, const B: usize> Table<N, B> {
    /// Buckets largest first, each taking the first pilot in the rule's order
    /// that puts its keys into free, distinct slots.
    fn build(keys: &[u64], rule: Rule) -> Self {
        assert_eq!(B, bucket_count(N));
        let mut seeds = SplitMix(0x5107);
        'seed: loop {
            let seed = seeds.next();
            let hashes: Vec<u64> = keys.iter().map(|k| k.zuk_fast_hash(seed)).collect();
            let mut members: Vec<Vec<usize>> = vec![vec![]; B];
            for (i, &h) in hashes.iter().enumerate() {
                members[bucket(h, B as u32) as usize].push(i);
            }
            let mut order: Vec<usize> = (0..B).collect();
            order.sort_by_key(|&b| std::cmp::Reverse(members[b].len()));
            let mut owner = vec![usize::MAX; N];
            let mut pilots = vec![0u64; B];
            let mut at = Vec::new();
            for &b in &order {
                let tries = match rule {
                    Rule::Family => 256 * N as u64,
                    Rule::Multiplier => 1 << 26,
                };
                let found = (0..tries).find_map(|i| {
                    let pilot = match rule {
                        Rule::Family => ring_pilot(i / N as u64, i % N as u64, N as u64),
                        Rule::Multiplier => multiplier(i),
                    };
                    at.clear();
                    for &k in &members[b] {
                        let s = slot_of(rule, hashes[k], pilot, N as u32) as usize;
                        if owner[s] != usize::MAX || at.contains(&s) {
                            return None;
                        }
                        at.push(s);
                    }
                    Some(pilot)
                });
                let pilot = match found {
                    Some(pilot) => pilot,
                    None => continue 'seed,
                };
                for (&k, &s) in members[b].iter().zip(&at) {
                    owner[s] = k;
                }
                pilots[b] = pilot;
            }
            return Table {
                seed,
                pilots,
                tags: owner.iter().map(|&k| tag(hashes[k])).collect(),
                entries: owner.iter().map(|&k| (keys[k], k as u32)).collect(),
            };
        }
    }

    /// The family's lookup, tag first, with `N` and `B` constants.
    #[inline(always)]
    fn get(&self, key: u64, rule: Rule) -> Option<u32> {
        let h = key.zuk_fast_hash(self.seed);
        let pilot = self.pilots[..B][bucket(h, B as u32) as usize];
        let s = slot_of(rule, h, pilot, N as u32) as usize;
        if self.tags[..N][s] != tag(h) {
            return None;
        }
        let e = &self.entries[..N][s];
        (e.0 == key).then_some(e.1)
    }
}

#[inline(never)]
fn time<F: Fn(u64) -> Option<u32>>(queries: &[u64], lookup: F) -> f64 {
    let start = Instant::now();
    let mut sum = 0u64;
    for &q in queries {
        if let Some(v) = lookup(q) {
            sum = sum.wrapping_add(v as u64 + 1);
        }
    }
    black_box(sum);
    start.elapsed().as_nanos() as f64 / queries.len() as f64
}

fn median(mut v: Vec<f64>) -> f64 {
    v.sort_by(|a, b| a.partial_cmp(b).unwrap());
    v[v.len() / 2]
}

fn lookups<const N: usize, const B: usize>(rounds: usize) {
    let mut rng = SplitMix(N as u64);
    let keys: Vec<u64> = (0..N).map(|_| rng.next()).collect();
    let family = Table::<N, B>::build(&keys, Rule::Family);
    let cheaper = Table::<N, B>::build(&keys, Rule::Multiplier);
    let (family, cheaper) = (black_box(&family), black_box(&cheaper));
    let fx: FxMap<u64, u32> = keys
        .iter()
        .enumerate()
        .map(|(i, &k)| (k, i as u32))
        .collect();
    let hits: Vec<u64> = (0..16384)
        .map(|_| keys[(rng.next() % N as u64) as usize])
        .collect();
    let misses: Vec<u64> = (0..16384).map(|_| rng.next()).collect();
    for q in hits.iter().chain(&misses) {
        let want = fx.get(q).copied();
        assert!(family.get(*q, Rule::Family) == want && cheaper.get(*q, Rule::Multiplier) == want);
    }

    let names = ["fx", "family rule", "cheaper rule"];
    // ns[query set][contender][round]
    let mut ns = vec![vec![Vec::new(); names.len()]; 2];
    for round in 0..=rounds {
        for k in 0..names.len() {
            let c = (k + round) % names.len();
            for (set, queries) in [&hits, &misses].into_iter().enumerate() {
                let run = || match c {
                    0 => time(queries, |q| fx.get(&q).copied()),
                    1 => time(queries, |q| family.get(q, Rule::Family)),
                    _ => time(queries, |q| cheaper.get(q, Rule::Multiplier)),
                };
                run();
                let t = run();
                if round > 0 {
                    ns[set][c].push(t);
                }
            }
        }
    }
    for (set, label) in ["hits", "misses"].into_iter().enumerate() {
        let ratio = |c: usize| median((0..rounds).map(|r| ns[set][c][r] / ns[set][0][r]).collect());
        println!(
            "| {N} | {label} | {:.2} | {:.2} ({:.2}x) | {:.2} ({:.2}x) |",
            median(ns[set][0].clone()),
            median(ns[set][1].clone()),
            ratio(1),
            median(ns[set][2].clone()),
            ratio(2),
        );
    }
}

/// The cheaper rule's pilot search over `n` random hashes: buckets largest
/// first, random odd multipliers tried one by one on a bitmap of the slots.
fn search(n: usize) {
    let mut rng = SplitMix(n as u64);
    let hashes: Vec<u64> = (0..n).map(|_| rng.next()).collect();
    let start = Instant::now();
    let b = bucket_count(n);
    let mut members: Vec<Vec<u64>> = vec![vec![]; b];
    for &h in &hashes {
        members[bucket(h, b as u32) as usize].push(h);
    }
    let mut order: Vec<usize> = (0..b).collect();
    order.sort_by_key(|&k| std::cmp::Reverse(members[k].len()));
    let mut used = vec![0u64; (n + 63) / 64];
    let (mut tries, mut worst) = (0u64, 0u64);
    let mut at = Vec::new();
    for &k in &order {
        let mut i = 0;
        loop {
            let pilot = multiplier(i);
            i += 1;
            at.clear();
            let fits = members[k].iter().all(|&h| {
                let s = slot_by_multiplier(h, pilot, n as u32) as usize;
                let free = used[s >> 6] >> (s & 63) & 1 == 0 && !at.contains(&s);
                at.push(s);
                free
            });
            if fits {
                break;
            }
        }
        for &s in &at {
            used[s >> 6] |= 1 << (s & 63);
        }
        tries += i;
        worst = worst.max(i);
    }
    let ms = start.elapsed().as_secs_f64() * 1e3;
    println!(
        "| {n} | {ms:.1} | {:.0} | {worst} |",
        tries as f64 / n as f64
    );
}

fn main() {
    let mut rounds = 101;
    let mut args = std::env::args().skip(1);
    while let Some(a) = args.next() {
        match (a.as_str(), args.next()) {
            ("--rounds", Some(v)) => rounds = v.parse().expect("--rounds N"),
            _ => {
                eprintln!("usage: slot_rules [--rounds N]");
                std::process::exit(2);
            }
        }
    }
    println!("`u64` lookups, ns (median of {rounds} rounds), ratios to fx the median of per-round ratios:\n");
    println!("| n | queries | fx | family rule | cheaper rule |\n|---:|---|---:|---:|---:|");
    lookups::<256, { bucket_count(256) }>(rounds);
    lookups::<4096, { bucket_count(4096) }>(rounds);
    lookups::<65536, { bucket_count(65536) }>(rounds);
    println!("\nThe cheaper rule's pilot search over random hashes:\n");
    println!("| n | ms | tries per key | most tries of a bucket |\n|---:|---:|---:|---:|");
    for n in [1000, 100_000, 1_000_000] {
        search(n);
    }
}
