// The whole harness in one file (key sets, contenders, timing rounds, the
// report), which is why it is long: a benchmark read top to bottom. Only the
// Fx-style hasher and the random numbers, which the build script and
// `slot_rules` share, are modules of their own.
//! Lookup speed of `zuk::Map`, `zuk::FastMap` and `zuk::OrderedMap` against
//! the maps they would replace, and of a `zuk::FastMap` that ignores ASCII
//! case against the case-sensitive one and the usual ways to ignore case.
//!
//! Every case (key kind, table size) is timed in rounds; in each round every
//! contender looks up the same 16,384 shuffled queries, hits and misses
//! separately, in an order that rotates from round to round. Ratios are taken
//! within a round and summarised as median and minimum over the rounds.
//!
//! Hot: one table per contender, warm in the caches. Cold (`--cold N`): as
//! many copies of every contender's table as it takes for Zuk's copies to
//! fill four times the last-level cache, each query going to a random copy;
//! each cold case runs in a child process so that its leaked tables go away
//! with it.
//!
//! usage: zuk-lookup-bench [--rounds N] [--cold N] [--queries N] [--tsv FILE]
//!        [--only KIND_N,..]
//!   --rounds N   hot rounds (default 21)
//!   --cold N     also run the cold cases, N rounds each
//!   --only       only these cases, e.g. `--only words_4096,u64_16`

use std::borrow::Borrow;
use std::collections::{BTreeMap, HashMap};
use std::fmt::Write as _;
use std::hash::Hash;
use std::hint::black_box;
use std::io::{IsTerminal, Write as _};
use std::process::Command;
use std::time::Instant;

use zuk::{FastMap, KeyEq, Map, OrderedMap, Slice, ZukHash};

mod fx;
mod split_mix;

use fx::FxMap;
use split_mix::SplitMix;

include!(concat!(env!("OUT_DIR"), "/cases.rs"));

pub struct Case {
    kind: &'static str,
    n: usize,
    hot: fn(&mut Bench),
    cold: fn(&mut Bench),
}

/// A key kind: the static key type of the tables, the borrowed form a lookup
/// takes, and the owned form the standard maps store and the queries are.
pub trait Kind: 'static {
    type Key: Copy + KeyEq<Self::Q> + 'static;
    type Q: ?Sized + ZukHash + Hash + Ord;
    type Owned: Borrow<Self::Q> + Hash + Eq + Ord + Clone;
    fn owned(k: &Self::Key) -> Self::Owned;
    fn key_q(k: &Self::Key) -> &Self::Q;
    /// The same key in storage of its own, for the cold copies.
    fn copy(k: &Self::Key) -> Self::Key;
    /// Bytes the key owns outside its table slot.
    fn heap_bytes(k: &Self::Key) -> usize;
}

pub struct Str;

impl Kind for Str {
    type Key = &'static str;
    type Q = str;
    type Owned = String;
    fn owned(k: &&'static str) -> String {
        k.to_string()
    }
    fn key_q<'a>(k: &'a &'static str) -> &'a str {
        k
    }
    fn copy(k: &&'static str) -> &'static str {
        Box::leak(k.to_string().into_boxed_str())
    }
    fn heap_bytes(k: &&'static str) -> usize {
        k.len()
    }
}

macro_rules! scalar_kind {
    ($($marker:ident $t:ty),*) => {$(
        pub struct $marker;

        impl Kind for $marker {
            type Key = $t;
            type Q = $t;
            type Owned = $t;
            fn owned(k: &$t) -> $t {
                *k
            }
            fn key_q(k: &$t) -> &$t {
                k
            }
            fn copy(k: &$t) -> $t {
                *k
            }
            fn heap_bytes(_: &$t) -> usize {
                0
            }
        }
    )*};
}

scalar_kind!(U32 u32, U64 u64, Char char, Bytes16 [u8; 16]);

impl SplitMix {
    /// `count` picks from `pool`: each element equally often, shuffled.
    fn draw<T: Clone>(&mut self, pool: &[T], count: usize) -> Vec<T> {
        let mut order: Vec<usize> = (0..pool.len()).collect();
        let mut out = Vec::with_capacity(count);
        while out.len() < count {
            self.shuffle(&mut order);
            out.extend(
                order
                    .iter()
                    .take(count - out.len())
                    .map(|&i| pool[i].clone()),
            );
        }
        self.shuffle(&mut out);
        out
    }
}

/// A `HashMap` of lower-cased keys, looked up with the query lower-cased
/// first (into a buffer on the stack: no allocation per lookup).
pub struct LowerMap(HashMap<Vec<u8>, u32>);

impl LowerMap {
    pub fn new(sorted: &[(&'static str, u32)]) -> LowerMap {
        LowerMap(
            sorted
                .iter()
                .map(|(k, v)| (k.to_ascii_lowercase().into_bytes(), *v))
                .collect(),
        )
    }

    #[inline]
    pub fn get(&self, q: &str) -> Option<u32> {
        let mut buf = [0u8; 64];
        let q = q.as_bytes();
        match buf.get_mut(..q.len()) {
            Some(lower) => {
                for (l, c) in lower.iter_mut().zip(q) {
                    *l = c.to_ascii_lowercase();
                }
                self.0.get(&*lower).copied()
            }
            None => self.0.get(&q.to_ascii_lowercase()).copied(),
        }
    }
}

/// The pairs sorted by their keys lower-cased, for `bsearch_ci`.
pub fn folded_sorted(sorted: &[(&'static str, u32)]) -> Vec<(&'static str, u32)> {
    let mut v = sorted.to_vec();
    v.sort_by(|a, b| cmp_ignore_ascii_case(a.0, b.0));
    v
}

fn cmp_ignore_ascii_case(a: &str, b: &str) -> std::cmp::Ordering {
    let a = a.as_bytes().iter().map(u8::to_ascii_lowercase);
    a.cmp(b.as_bytes().iter().map(u8::to_ascii_lowercase))
}

/// A binary search in the folded order, the match confirmed with
/// `eq_ignore_ascii_case`.
#[inline]
pub fn bsearch_ci(folded: &[(&'static str, u32)], q: &str) -> Option<u32> {
    let i = folded
        .binary_search_by(|e| cmp_ignore_ascii_case(e.0, q))
        .ok()?;
    let (k, v) = folded[i];
    if k.eq_ignore_ascii_case(q) {
        Some(v)
    } else {
        None
    }
}

/// Times one pass over the queries: nanoseconds per lookup and a checksum of
/// the values found, so that no lookup can be dropped and all contenders can
/// be checked against each other.
#[inline(never)]
pub fn time<T, F: Fn(&T) -> Option<u32>>(queries: &[T], lookup: F) -> (f64, u64) {
    let start = Instant::now();
    let mut sum = 0u64;
    for q in queries {
        if let Some(v) = lookup(q) {
            sum = sum.wrapping_add(v as u64 + 1);
        }
    }
    let elapsed = start.elapsed();
    (
        elapsed.as_nanos() as f64 / queries.len() as f64,
        black_box(sum),
    )
}

type Pass<'a, T> = Box<dyn Fn(&[T]) -> (f64, u64) + 'a>;
type Contenders<'a, T> = Vec<(&'static str, Pass<'a, T>)>;

/// One contender's timings in one case, a value per round.
pub struct Row {
    mode: &'static str,
    kind: &'static str,
    n: usize,
    contender: &'static str,
    hit: Vec<f64>,
    miss: Vec<f64>,
    /// Table copies in the cold mode.
    copies: usize,
}

pub struct Bench {
    rounds: usize,
    queries: usize,
    rng: SplitMix,
    rows: Vec<Row>,
    llc: usize,
}

const ZUK: &str = "zuk";
const ZUK_REF: &str = "zuk &Map";
const FAST: &str = "fast";
const FAST_REF: &str = "fast &FastMap";
const STD: &str = "std";
const FX: &str = "fx";
const BTREE: &str = "BTreeMap";
const BSEARCH: &str = "bsearch";
const MATCH: &str = "match";
pub const ORDERED: &str = "ordered";
const ORDERED_REF: &str = "ordered &OrderedMap";
pub const FAST_CI: &str = "fast ci";
pub const STD_LOWER: &str = "std lower";
pub const BSEARCH_CI: &str = "bsearch ci";

impl Bench {
    /// Runs the rounds over `contenders` and records their timings.
    #[allow(clippy::too_many_arguments)]
    fn run<T>(
        &mut self,
        mode: &'static str,
        kind: &'static str,
        n: usize,
        copies: usize,
        contenders: Contenders<'_, T>,
        hits: &[Vec<T>],
        misses: &[Vec<T>],
        hit_sums: &[u64],
    ) {
        let mut rows: Vec<Row> = contenders
            .iter()
            .map(|(name, _)| Row {
                mode,
                kind,
                n,
                contender: name,
                hit: vec![],
                miss: vec![],
                copies,
            })
            .collect();
        // Round 0 only warms up. The order is shuffled in every round, so
        // that no contender always follows the same one.
        let mut order: Vec<usize> = (0..contenders.len()).collect();
        for round in 0..=self.rounds {
            self.rng.shuffle(&mut order);
            let set = round % hits.len();
            for &c in &order {
                let (name, pass) = &contenders[c];
                // Hot: one untimed pass first, so that what the previous
                // contender evicted (the queries alone fill most of L2) is
                // back in the cache.
                if mode == "hot" {
                    pass(&hits[set]);
                }
                let (hit_ns, sum) = pass(&hits[set]);
                assert_eq!(
                    sum, hit_sums[set],
                    "{name} finds other values ({kind}, {n})"
                );
                if mode == "hot" {
                    pass(&misses[set]);
                }
                let (miss_ns, sum) = pass(&misses[set]);
                assert_eq!(sum, 0, "{name} finds a miss ({kind}, {n})");
                if round > 0 {
                    rows[c].hit.push(hit_ns);
                    rows[c].miss.push(miss_ns);
                }
            }
        }
        self.rows.extend(rows);
    }

    #[allow(clippy::too_many_arguments)]
    pub fn hot<'e, K: Kind, S, F, M>(
        &mut self,
        kind: &'static str,
        map: &'static Map<K::Key, u32>,
        fast: &'static FastMap<K::Key, u32>,
        sorted: &'static [(K::Key, u32)],
        miss_pool: &'static [K::Key],
        zuk_static: S,
        fast_static: F,
        matcher: Option<M>,
        extras: Contenders<'e, K::Owned>,
    ) where
        S: Fn(&K::Q) -> Option<u32>,
        F: Fn(&K::Q) -> Option<u32>,
        M: Fn(&K::Q) -> Option<u32>,
    {
        let n = sorted.len();
        check_table::<K>(map.len(), sorted);
        check_table::<K>(fast.len(), sorted);
        let owned: Vec<(K::Owned, u32)> = sorted.iter().map(|(k, v)| (K::owned(k), *v)).collect();
        let std_map: HashMap<K::Owned, u32> = owned.iter().cloned().collect();
        let fx_map: FxMap<K::Owned, u32> = owned.iter().cloned().collect();
        let btree: BTreeMap<K::Owned, u32> = owned.iter().cloned().collect();
        let hits: Vec<K::Owned> = self
            .rng
            .draw(&owned, self.queries)
            .into_iter()
            .map(|e| e.0)
            .collect();
        let misses: Vec<K::Owned> = self
            .rng
            .draw(miss_pool, self.queries)
            .iter()
            .map(K::owned)
            .collect();
        let hit_sum = checksum(&hits, |q| std_map.get(q.borrow()).copied());

        // The table behind a reference the compiler cannot see through.
        let by_ref: &Map<K::Key, u32> = black_box(map);
        let fast_ref: &FastMap<K::Key, u32> = black_box(fast);
        let mut contenders: Contenders<'_, K::Owned> = vec![
            (ZUK, Box::new(|qs| time(qs, |q| zuk_static(q.borrow())))),
            (
                ZUK_REF,
                Box::new(move |qs| time(qs, |q| by_ref.get(q.borrow()).copied())),
            ),
            (FAST, Box::new(|qs| time(qs, |q| fast_static(q.borrow())))),
            (
                FAST_REF,
                Box::new(move |qs| time(qs, |q| fast_ref.get(q.borrow()).copied())),
            ),
            (
                STD,
                Box::new(|qs| time(qs, |q| std_map.get(q.borrow()).copied())),
            ),
            (
                FX,
                Box::new(|qs| time(qs, |q| fx_map.get(q.borrow()).copied())),
            ),
            (
                BTREE,
                Box::new(|qs| time(qs, |q| btree.get(q.borrow()).copied())),
            ),
            (
                BSEARCH,
                Box::new(|qs| time(qs, |q| bsearch::<K>(sorted, q.borrow()))),
            ),
        ];
        if let Some(m) = &matcher {
            contenders.push((MATCH, Box::new(move |qs| time(qs, |q| m(q.borrow())))));
        }
        contenders.extend(extras);
        self.run(
            "hot",
            kind,
            n,
            1,
            contenders,
            &[hits],
            &[misses],
            &[hit_sum],
        );
    }

    pub fn cold<K: Kind>(
        &mut self,
        kind: &'static str,
        map: &'static Map<K::Key, u32>,
        fast: &'static FastMap<K::Key, u32>,
        ordered: &'static OrderedMap<K::Key, u32>,
        sorted: &'static [(K::Key, u32)],
        miss_pool: &'static [K::Key],
    ) {
        let n = sorted.len();
        check_table::<K>(map.len(), sorted);
        check_table::<K>(fast.len(), sorted);
        let entries = map.entries.as_slice();
        let disps = map.disps.as_slice();
        let zuk_bytes = std::mem::size_of_val(entries)
            + std::mem::size_of_val(disps)
            + entries.iter().map(|e| K::heap_bytes(&e.0)).sum::<usize>();
        let copies = (4 * self.llc).div_ceil(zuk_bytes).max(1);

        // Every contender gets `copies` tables of its own, keys included.
        let zuk_maps: Vec<Map<K::Key, u32>> = (0..copies)
            .map(|_| Map {
                key: map.key,
                disps: Slice::Static(Vec::leak(disps.to_vec())),
                entries: Slice::Static(Vec::leak(
                    entries.iter().map(|(k, v)| (K::copy(k), *v)).collect(),
                )),
            })
            .collect();
        let fast_maps: Vec<FastMap<K::Key, u32>> = (0..copies)
            .map(|_| FastMap {
                seed: fast.seed,
                pilots: Slice::Static(Vec::leak(fast.pilots.to_vec())),
                tags: Slice::Static(Vec::leak(fast.tags.to_vec())),
                entries: Slice::Static(Vec::leak(
                    fast.entries.iter().map(|(k, v)| (K::copy(k), *v)).collect(),
                )),
            })
            .collect();
        let ordered_maps: Vec<OrderedMap<K::Key, u32>> = (0..copies)
            .map(|_| OrderedMap {
                seed: ordered.seed,
                pilots: Slice::Static(Vec::leak(ordered.pilots.to_vec())),
                tags: Slice::Static(Vec::leak(ordered.tags.to_vec())),
                order: Slice::Static(Vec::leak(ordered.order.to_vec())),
                positions: Slice::Static(Vec::leak(ordered.positions.to_vec())),
                indices: Slice::Static(Vec::leak(ordered.indices.to_vec())),
                entries: Slice::Static(Vec::leak(
                    ordered
                        .entries
                        .iter()
                        .map(|(k, v)| (K::copy(k), *v))
                        .collect(),
                )),
            })
            .collect();
        let arrays: Vec<&'static [(K::Key, u32)]> = (0..copies)
            .map(|_| &*Vec::leak(sorted.iter().map(|(k, v)| (K::copy(k), *v)).collect()))
            .collect();
        let owned = || sorted.iter().map(|(k, v)| (K::owned(k), *v));
        let std_maps: Vec<HashMap<K::Owned, u32>> =
            (0..copies).map(|_| owned().collect()).collect();
        let fx_maps: Vec<FxMap<K::Owned, u32>> = (0..copies).map(|_| owned().collect()).collect();
        let btrees: Vec<BTreeMap<K::Owned, u32>> = (0..copies).map(|_| owned().collect()).collect();

        // Every round sends its queries to other copies: a round touches
        // more than the cache holds, but repeating one round's queries would
        // find much of it still there.
        let keys: Vec<K::Owned> = owned().map(|e| e.0).collect();
        let miss_keys: Vec<K::Owned> = miss_pool.iter().map(K::owned).collect();
        let mut hits = Vec::new();
        let mut misses = Vec::new();
        for _ in 0..=self.rounds {
            let mut spread = |pool: &[K::Owned]| -> Vec<(usize, K::Owned)> {
                let qs = self.rng.draw(pool, self.queries);
                qs.into_iter()
                    .map(|q| (self.rng.below(copies), q))
                    .collect()
            };
            hits.push(spread(&keys));
            misses.push(spread(&miss_keys));
        }
        let hit_sums: Vec<u64> = hits
            .iter()
            .map(|qs| checksum(qs, |(c, q)| std_maps[*c].get(q.borrow()).copied()))
            .collect();

        let contenders: Contenders<'_, (usize, K::Owned)> = vec![
            (
                ZUK_REF,
                Box::new(|qs| time(qs, |(c, q)| zuk_maps[*c].get(q.borrow()).copied())),
            ),
            (
                FAST_REF,
                Box::new(|qs| time(qs, |(c, q)| fast_maps[*c].get(q.borrow()).copied())),
            ),
            (
                ORDERED_REF,
                Box::new(|qs| time(qs, |(c, q)| ordered_maps[*c].get(q.borrow()).copied())),
            ),
            (
                STD,
                Box::new(|qs| time(qs, |(c, q)| std_maps[*c].get(q.borrow()).copied())),
            ),
            (
                FX,
                Box::new(|qs| time(qs, |(c, q)| fx_maps[*c].get(q.borrow()).copied())),
            ),
            (
                BTREE,
                Box::new(|qs| time(qs, |(c, q)| btrees[*c].get(q.borrow()).copied())),
            ),
            (
                BSEARCH,
                Box::new(|qs| time(qs, |(c, q)| bsearch::<K>(arrays[*c], q.borrow()))),
            ),
        ];
        self.run(
            "cold", kind, n, copies, contenders, &hits, &misses, &hit_sums,
        );
    }
}

fn check_table<K: Kind>(len: usize, sorted: &[(K::Key, u32)]) {
    assert_eq!(len, sorted.len());
    assert!(
        sorted
            .windows(2)
            .all(|w| K::key_q(&w[0].0) < K::key_q(&w[1].0)),
        "unsorted"
    );
}

fn checksum<T>(queries: &[T], lookup: impl Fn(&T) -> Option<u32>) -> u64 {
    queries
        .iter()
        .filter_map(lookup)
        .fold(0u64, |s, v| s.wrapping_add(v as u64 + 1))
}

#[inline]
fn bsearch<K: Kind>(sorted: &[(K::Key, u32)], q: &K::Q) -> Option<u32> {
    sorted
        .binary_search_by(|e| K::key_q(&e.0).cmp(q))
        .ok()
        .map(|i| sorted[i].1)
}

fn median(v: &[f64]) -> f64 {
    let mut s = v.to_vec();
    s.sort_by(|a, b| a.total_cmp(b));
    let m = s.len() / 2;
    if s.len() % 2 == 1 {
        s[m]
    } else {
        (s[m - 1] + s[m]) / 2.0
    }
}

fn min(v: &[f64]) -> f64 {
    v.iter().copied().fold(f64::INFINITY, f64::min)
}

/// Per-round ratios of `a` to `b`: (median, minimum).
fn ratio(a: &Row, b: &Row, hits: bool) -> (f64, f64) {
    let (x, y) = if hits {
        (&a.hit, &b.hit)
    } else {
        (&a.miss, &b.miss)
    };
    let r: Vec<f64> = x.iter().zip(y).map(|(x, y)| x / y).collect();
    (median(&r), min(&r))
}

fn llc_bytes() -> usize {
    let parse = |s: &str| -> Option<usize> {
        let s = s.trim();
        let (num, mult) = match s.strip_suffix('K') {
            Some(k) => (k, 1024),
            None => match s.strip_suffix('M') {
                Some(m) => (m, 1024 * 1024),
                None => (s, 1),
            },
        };
        num.parse::<usize>().ok().map(|v| v * mult)
    };
    (0..8)
        .filter_map(|i| {
            std::fs::read_to_string(format!("/sys/devices/system/cpu/cpu0/cache/index{i}/level"))
                .ok()
                .map(|l| (i, l))
        })
        .filter(|(_, l)| l.trim() == "3")
        .find_map(|(i, _)| {
            std::fs::read_to_string(format!("/sys/devices/system/cpu/cpu0/cache/index{i}/size"))
                .ok()
        })
        .and_then(|s| parse(&s))
        .unwrap_or(32 << 20)
}

const CONTENDERS: [&str; 9] = [ZUK, ZUK_REF, FAST, FAST_REF, STD, FX, BTREE, BSEARCH, MATCH];
/// Contenders that only the tables of their own compare with.
const NEWER: [&str; 5] = [ORDERED, ORDERED_REF, FAST_CI, STD_LOWER, BSEARCH_CI];

fn intern(name: &str) -> &'static str {
    CONTENDERS
        .iter()
        .chain(&NEWER)
        .copied()
        .find(|c| *c == name)
        .expect("a contender")
}

/// One line per round value, so that a child process can hand rows back.
fn write_rows(rows: &[Row], out: &mut String) {
    for r in rows {
        let join = |v: &[f64]| {
            v.iter()
                .map(|x| format!("{x:.4}"))
                .collect::<Vec<_>>()
                .join(",")
        };
        writeln!(
            out,
            "row\t{}\t{}\t{}\t{}\t{}\t{}\t{}",
            r.mode,
            r.kind,
            r.n,
            r.contender,
            r.copies,
            join(&r.hit),
            join(&r.miss)
        )
        .unwrap();
    }
}

fn read_rows(text: &str) -> Vec<Row> {
    let kind = |k: &str| {
        CASES
            .iter()
            .map(|c| c.kind)
            .find(|c| *c == k)
            .expect("a kind")
    };
    text.lines()
        .filter_map(|l| l.strip_prefix("row\t"))
        .map(|l| {
            let f: Vec<&str> = l.split('\t').collect();
            let nums = |s: &str| s.split(',').map(|x| x.parse().unwrap()).collect();
            Row {
                mode: if f[0] == "cold" { "cold" } else { "hot" },
                kind: kind(f[1]),
                n: f[2].parse().unwrap(),
                contender: intern(f[3]),
                copies: f[4].parse().unwrap(),
                hit: nums(f[5]),
                miss: nums(f[6]),
            }
        })
        .collect()
}

fn fmt_ns(v: f64) -> String {
    if v >= 100.0 {
        format!("{v:.0}")
    } else {
        format!("{v:.1}")
    }
}

fn fmt_ratio((med, min): (f64, f64)) -> String {
    format!("{med:.2} ({min:.2})")
}

/// The ratio table of one mode, hits or misses, as Markdown.
fn table(rows: &[Row], mode: &str, hits: bool) -> String {
    let mut out = String::new();
    let cases: Vec<(&str, usize)> = {
        let mut v: Vec<(&str, usize)> = rows
            .iter()
            .filter(|r| r.mode == mode)
            .map(|r| (r.kind, r.n))
            .collect();
        v.dedup();
        v
    };
    if cases.is_empty() {
        return out;
    }
    let zuk = if mode == "hot" { ZUK } else { ZUK_REF };
    let others: Vec<&str> = CONTENDERS
        .iter()
        .copied()
        .filter(|c| *c != zuk && *c != FAST && *c != FAST_REF)
        .collect();
    write!(out, "| keys | n |").unwrap();
    if mode == "cold" {
        write!(out, " copies |").unwrap();
    }
    write!(out, " {zuk} ns | /std | /fx |").unwrap();
    if mode == "hot" {
        write!(out, " &Map/std | &Map/fx |").unwrap();
    }
    for c in &others {
        write!(out, " {c} |").unwrap();
    }
    out.push('\n');
    let cols = out.matches('|').count() - 1;
    out.push_str(&"|---".repeat(2));
    out.push_str(&"|---:".repeat(cols - 2));
    out.push_str("|\n");
    for (kind, n) in cases {
        let row = |c: &str| {
            rows.iter()
                .find(|r| r.mode == mode && r.kind == kind && r.n == n && r.contender == c)
        };
        let ns = |r: &Row| fmt_ns(median(if hits { &r.hit } else { &r.miss }));
        let z = row(zuk).unwrap();
        let (std_row, fx_row) = (row(STD).unwrap(), row(FX).unwrap());
        write!(out, "| {} | {n} |", kind_label(kind)).unwrap();
        if mode == "cold" {
            write!(out, " {} |", z.copies).unwrap();
        }
        write!(
            out,
            " {} | {} | {} |",
            ns(z),
            fmt_ratio(ratio(z, std_row, hits)),
            fmt_ratio(ratio(z, fx_row, hits))
        )
        .unwrap();
        if mode == "hot" {
            let r = row(ZUK_REF).unwrap();
            write!(
                out,
                " {} | {} |",
                fmt_ratio(ratio(r, std_row, hits)),
                fmt_ratio(ratio(r, fx_row, hits))
            )
            .unwrap();
        }
        for c in &others {
            match row(c) {
                Some(r) => write!(out, " {} |", ns(r)).unwrap(),
                None => out.push_str(" - |"),
            }
        }
        out.push('\n');
    }
    out
}

/// The fast family's table of one mode, hits or misses, as Markdown: its ns
/// and its ratios to the others.
fn fast_table(rows: &[Row], mode: &str, hits: bool) -> String {
    let mut out = String::new();
    let mut cases: Vec<(&str, usize)> = rows
        .iter()
        .filter(|r| r.mode == mode && (r.contender == FAST || r.contender == FAST_REF))
        .map(|r| (r.kind, r.n))
        .collect();
    cases.dedup();
    if cases.is_empty() {
        return out;
    }
    let (fast, zuk) = if mode == "hot" {
        (FAST, ZUK)
    } else {
        (FAST_REF, ZUK_REF)
    };
    let against: Vec<&str> = if mode == "hot" {
        vec![FX, STD, zuk, BSEARCH, MATCH]
    } else {
        vec![FX, STD, zuk, BSEARCH]
    };
    write!(out, "| keys | n |").unwrap();
    if mode == "cold" {
        write!(out, " copies |").unwrap();
    }
    write!(out, " {fast} ns |").unwrap();
    for c in &against {
        write!(out, " /{c} |").unwrap();
    }
    if mode == "hot" {
        write!(out, " &FastMap/fx | &FastMap/std |").unwrap();
    }
    out.push('\n');
    let cols = out.matches('|').count() - 1;
    out.push_str(&"|---".repeat(2));
    out.push_str(&"|---:".repeat(cols - 2));
    out.push_str("|\n");
    for (kind, n) in cases {
        let row = |c: &str| {
            rows.iter()
                .find(|r| r.mode == mode && r.kind == kind && r.n == n && r.contender == c)
        };
        let f = row(fast).unwrap();
        write!(out, "| {} | {n} |", kind_label(kind)).unwrap();
        if mode == "cold" {
            write!(out, " {} |", f.copies).unwrap();
        }
        write!(
            out,
            " {} |",
            fmt_ns(median(if hits { &f.hit } else { &f.miss }))
        )
        .unwrap();
        for c in &against {
            match row(c) {
                Some(r) => write!(out, " {} |", fmt_ratio(ratio(f, r, hits))).unwrap(),
                None => out.push_str(" - |"),
            }
        }
        if mode == "hot" {
            let r = row(FAST_REF).unwrap();
            for c in [FX, STD] {
                write!(out, " {} |", fmt_ratio(ratio(r, row(c).unwrap(), hits))).unwrap();
            }
        }
        out.push('\n');
    }
    out
}

fn kind_label(kind: &str) -> &str {
    match kind {
        "words" => "`&str` words",
        "key" => "`&str` `key{i}`",
        "bytes16" => "`[u8; 16]`",
        "u32" => "`u32`",
        "u64" => "`u64`",
        "char" => "`char`",
        k => k,
    }
}

/// One goal: the largest median ratio of Zuk to `against` over the hot
/// cases that `filter` picks must stay at or below `limit`.
struct Goal {
    name: &'static str,
    hits: bool,
    filter: fn(&Row) -> bool,
    limit: Option<f64>,
}

/// The goals, each as the worst case against its limit; the ratios to the
/// Fx-style map as their range.
fn goals(rows: &[Row]) -> String {
    let ratios = |zuk: &str, against: &str, g: &Goal| -> Vec<(f64, String)> {
        rows.iter()
            .filter(|r| r.mode == "hot" && r.contender == zuk && (g.filter)(r))
            .map(|z| {
                let b = rows
                    .iter()
                    .find(|r| {
                        r.mode == "hot" && r.kind == z.kind && r.n == z.n && r.contender == against
                    })
                    .unwrap();
                (ratio(z, b, g.hits).0, format!("{} {}", z.kind, z.n))
            })
            .collect()
    };
    let text = |r: &Row| r.kind == "words" || r.kind == "key";
    let goals = [
        Goal {
            name: "hits, every kind",
            hits: true,
            filter: |_| true,
            limit: Some(1.0),
        },
        Goal {
            name: "hits, strings",
            hits: true,
            filter: text,
            limit: Some(0.9),
        },
        Goal {
            name: "misses, n <= 4096",
            hits: false,
            filter: |r| r.n <= 4096,
            limit: Some(1.0),
        },
        Goal {
            name: "misses, n = 65536",
            hits: false,
            filter: |r| r.n == 65536,
            limit: Some(1.15),
        },
    ];
    let mut out = String::new();
    out.push_str("| hot, median of per-round ratios | limit | zuk: worst | zuk &Map: worst |\n");
    out.push_str("|---|---:|---|---|\n");
    for g in &goals {
        let limit = g.limit.unwrap_or(f64::INFINITY);
        let cell = |zuk| match ratios(zuk, STD, g)
            .into_iter()
            .max_by(|a, b| a.0.total_cmp(&b.0))
        {
            Some((r, at)) => format!(
                "{r:.2} ({at}) {}",
                if r <= limit { "met" } else { "**not met**" }
            ),
            None => "-".into(),
        };
        writeln!(
            out,
            "| Zuk/std {} | {limit:.2} | {} | {} |",
            g.name,
            cell(ZUK),
            cell(ZUK_REF)
        )
        .unwrap();
    }
    for hits in [true, false] {
        let g = Goal {
            name: "",
            hits,
            filter: |_| true,
            limit: None,
        };
        let cell = |zuk| {
            let r = ratios(zuk, FX, &g);
            let lo = r.iter().min_by(|a, b| a.0.total_cmp(&b.0));
            let hi = r.iter().max_by(|a, b| a.0.total_cmp(&b.0));
            match (lo, hi) {
                (Some(lo), Some(hi)) => format!("{:.2} ({}) to {:.2} ({})", lo.0, lo.1, hi.0, hi.1),
                _ => "-".into(),
            }
        };
        let what = if hits { "hits" } else { "misses" };
        writeln!(
            out,
            "| Zuk/fx {what}, every case | - | {} | {} |",
            cell(ZUK),
            cell(ZUK_REF)
        )
        .unwrap();
    }
    out
}

fn is_text(r: &Row) -> bool {
    r.kind == "words" || r.kind == "key"
}

/// One goal of the fast family: the largest median ratio of the fast table
/// to `against` over the hot cases that `filter` picks, against `limit`
/// (below it if `strict`: "faster than").
struct FastGoal {
    name: &'static str,
    against: &'static str,
    hits: bool,
    filter: fn(&Row) -> bool,
    limit: f64,
    strict: bool,
}

fn fast_goals(rows: &[Row]) -> String {
    let goal = |name, against, hits, filter, limit, strict| FastGoal {
        name,
        against,
        hits,
        filter,
        limit,
        strict,
    };
    let goals = [
        goal(
            "hits, `u32` `u64` `char` `[u8; 16]`, n >= 256",
            FX,
            true,
            |r| !is_text(r) && r.n >= 256,
            1.0,
            false,
        ),
        goal(
            "hits, `u32` `u64` `char` `[u8; 16]`, n = 16",
            FX,
            true,
            |r| !is_text(r) && r.n < 256,
            1.2,
            false,
        ),
        goal("hits, strings", FX, true, is_text, 0.6, false),
        goal(
            "misses, `u32` `u64` `char` `[u8; 16]`",
            FX,
            false,
            |r| !is_text(r),
            1.0,
            false,
        ),
        goal("misses, strings", FX, false, is_text, 0.6, false),
        goal("hits, every case", STD, true, |_| true, 0.35, false),
        goal("misses, every case", STD, false, |_| true, 0.35, false),
        goal("hits, every case", BSEARCH, true, |_| true, 1.0, true),
        goal("misses, every case", BSEARCH, false, |_| true, 1.0, true),
        goal("hits, strings", MATCH, true, is_text, 1.0, true),
        goal("misses, strings", MATCH, false, is_text, 1.0, true),
    ];
    let worst = |fast: &str, g: &FastGoal| -> Option<(f64, String)> {
        rows.iter()
            .filter(|r| r.mode == "hot" && r.contender == fast && (g.filter)(r))
            .filter_map(|f| {
                let b = rows.iter().find(|r| {
                    r.mode == "hot" && r.kind == f.kind && r.n == f.n && r.contender == g.against
                })?;
                Some((ratio(f, b, g.hits).0, format!("{} {}", f.kind, f.n)))
            })
            .max_by(|a, b| a.0.total_cmp(&b.0))
    };
    let mut out = String::new();
    out.push_str("| zuk_fast_map!, hot, median of per-round ratios | limit | fast: worst | fast &FastMap: worst |\n");
    out.push_str("|---|---:|---|---|\n");
    for g in &goals {
        let cell = |fast| match worst(fast, g) {
            Some((r, at)) => {
                let met = if g.strict { r < g.limit } else { r <= g.limit };
                format!("{r:.2} ({at}) {}", if met { "met" } else { "**not met**" })
            }
            None => "-".into(),
        };
        writeln!(
            out,
            "| fast/{} {} | {}{:.2} | {} | {} |",
            g.against,
            g.name,
            if g.strict { "< " } else { "" },
            g.limit,
            cell(FAST),
            cell(FAST_REF)
        )
        .unwrap();
    }
    out
}

/// Median nanoseconds per case and contender, one block per mode, kind and
/// contender, for plotting.
fn tsv(rows: &[Row]) -> String {
    let mut out = String::from("# mode\tkind\tcontender\tn\thit_ns\tmiss_ns\n");
    let mut keys: Vec<(&str, &str, &str)> =
        rows.iter().map(|r| (r.mode, r.kind, r.contender)).collect();
    keys.sort();
    keys.dedup();
    for (mode, kind, contender) in keys {
        let mut block: Vec<&Row> = rows
            .iter()
            .filter(|r| (r.mode, r.kind, r.contender) == (mode, kind, contender))
            .collect();
        block.sort_by_key(|r| r.n);
        for r in block {
            writeln!(
                out,
                "{mode}\t{kind}\t{contender}\t{}\t{:.3}\t{:.3}",
                r.n,
                median(&r.hit),
                median(&r.miss)
            )
            .unwrap();
        }
        out.push_str("\n\n");
    }
    out
}

fn main() {
    let mut rounds = 21;
    let mut cold_rounds = 0;
    let mut queries = 16384;
    let mut tsv_path = None;
    let mut cold_case = None;
    let mut only: Option<String> = None;
    let mut args = std::env::args().skip(1);
    while let Some(a) = args.next() {
        let mut value = || args.next().unwrap_or_else(|| panic!("{a} needs a value"));
        match a.as_str() {
            "--rounds" => rounds = value().parse().expect("--rounds N"),
            "--queries" => queries = value().parse().expect("--queries N"),
            "--tsv" => tsv_path = Some(value()),
            "--cold" => cold_rounds = value().parse().expect("--cold N"),
            "--only" => only = Some(value()),
            "--cold-case" => cold_case = Some(value().parse::<usize>().expect("--cold-case I")),
            _ => {
                eprintln!("usage: zuk-lookup-bench [--rounds N] [--cold N] [--queries N] [--tsv FILE] [--only KIND_N,..]");
                std::process::exit(2);
            }
        }
    }
    let mut bench = Bench {
        rounds,
        queries,
        rng: SplitMix(0x10_0c_ab),
        rows: vec![],
        llc: llc_bytes(),
    };

    if let Some(i) = cold_case {
        (CASES[i].cold)(&mut bench);
        let mut out = String::new();
        write_rows(&bench.rows, &mut out);
        print!("{out}");
        return;
    }

    let chosen = |case: &Case| {
        let name = format!("{}_{}", case.kind, case.n);
        match &only {
            None => true,
            Some(o) => o.split(',').any(|o| o == name),
        }
    };
    for case in CASES.iter().filter(|c| chosen(c)) {
        progress("hot", case);
        (case.hot)(&mut bench);
    }
    if cold_rounds > 0 {
        let exe = std::env::current_exe().expect("own path");
        for (i, case) in CASES.iter().enumerate().filter(|(_, c)| chosen(c)) {
            progress("cold", case);
            let out = Command::new(&exe)
                .args([
                    "--rounds",
                    &cold_rounds.to_string(),
                    "--queries",
                    &queries.to_string(),
                    "--cold-case",
                    &i.to_string(),
                ])
                .output()
                .expect("running a cold case");
            assert!(
                out.status.success(),
                "cold case {} {}: {}",
                case.kind,
                case.n,
                String::from_utf8_lossy(&out.stderr)
            );
            bench
                .rows
                .extend(read_rows(&String::from_utf8_lossy(&out.stdout)));
        }
    }
    if std::io::stderr().is_terminal() {
        eprint!("\r{:40}\r", "");
    }

    let mut report = String::new();
    writeln!(
        report,
        "Hot: {rounds} rounds, cold: {cold_rounds} rounds, of {queries} queries each; ns per lookup are medians,\n\
         ratios are the median (minimum) of per-round ratios.\n"
    )
    .unwrap();
    for (mode, hits) in [
        ("hot", true),
        ("hot", false),
        ("cold", true),
        ("cold", false),
    ] {
        let t = table(&bench.rows, mode, hits);
        if !t.is_empty() {
            writeln!(
                report,
                "### zuk_map!, {mode}, {}\n\n{t}",
                if hits { "hits" } else { "misses" }
            )
            .unwrap();
        }
    }
    for (mode, hits) in [
        ("hot", true),
        ("hot", false),
        ("cold", true),
        ("cold", false),
    ] {
        let t = fast_table(&bench.rows, mode, hits);
        if !t.is_empty() {
            writeln!(
                report,
                "### zuk_fast_map!, {mode}, {}\n\n{t}",
                if hits { "hits" } else { "misses" }
            )
            .unwrap();
        }
    }
    if mode_has(&bench.rows, "cold") {
        writeln!(
            report,
            "Cold: each copy count fills four times the {} MiB last-level cache with Zuk tables.\n",
            bench.llc >> 20
        )
        .unwrap();
    }
    report.push_str(&goals(&bench.rows));
    report.push('\n');
    report.push_str(&fast_goals(&bench.rows));
    report.push('\n');
    newer_report(&bench.rows, &mut report);
    print!("{report}");
    std::io::stdout().flush().unwrap();
    if let Some(path) = tsv_path {
        std::fs::write(&path, tsv(&bench.rows)).unwrap_or_else(|e| panic!("{path}: {e}"));
    }
}

/// Which case runs, on one line of a terminal.
fn progress(mode: &str, case: &Case) {
    if std::io::stderr().is_terminal() {
        eprint!("\r{mode:4} {:>8} {:>6}   ", case.kind, case.n);
    }
}

fn mode_has(rows: &[Row], mode: &str) -> bool {
    rows.iter().any(|r| r.mode == mode)
}

/// One table's ratios to the contenders it replaces, for one mode, hits or
/// misses, as Markdown: `subject` ns, then subject/each of `against`.
fn ratio_table(rows: &[Row], mode: &str, hits: bool, subject: &str, against: &[&str]) -> String {
    let mut out = String::new();
    let mut cases: Vec<(&str, usize)> = rows
        .iter()
        .filter(|r| r.mode == mode && r.contender == subject)
        .map(|r| (r.kind, r.n))
        .collect();
    cases.dedup();
    if cases.is_empty() {
        return out;
    }
    write!(out, "| keys | n | {subject} ns |").unwrap();
    for c in against {
        write!(out, " /{c} |").unwrap();
    }
    out.push('\n');
    out.push_str("|---|---|---:");
    out.push_str(&"|---:".repeat(against.len()));
    out.push_str("|\n");
    for (kind, n) in cases {
        let row = |c: &str| {
            rows.iter()
                .find(|r| r.mode == mode && r.kind == kind && r.n == n && r.contender == c)
        };
        let s = row(subject).unwrap();
        write!(
            out,
            "| {} | {n} | {} |",
            kind_label(kind),
            fmt_ns(median(if hits { &s.hit } else { &s.miss }))
        )
        .unwrap();
        for c in against {
            match row(c) {
                Some(r) => write!(out, " {} |", fmt_ratio(ratio(s, r, hits))).unwrap(),
                None => out.push_str(" - |"),
            }
        }
        out.push('\n');
    }
    out
}

/// The goals of the ordered tables and of the tables that ignore ASCII
/// case: the worst median ratio over the cases, hits and misses each.
fn newer_goals(rows: &[Row]) -> String {
    let worst = |mode: &str, subject: &str, against: &str, hits: bool| {
        rows.iter()
            .filter(|r| r.mode == mode && r.contender == subject)
            .filter_map(|s| {
                let b = rows.iter().find(|r| {
                    r.mode == mode && r.kind == s.kind && r.n == s.n && r.contender == against
                })?;
                Some((ratio(s, b, hits).0, format!("{} {}", s.kind, s.n)))
            })
            .max_by(|a, b| a.0.total_cmp(&b.0))
    };
    let mut out = String::new();
    out.push_str("| median of per-round ratios | limit | hits: worst | misses: worst |\n");
    out.push_str("|---|---:|---|---|\n");
    let goals = [
        ("ordered/fast, hot", "hot", ORDERED, FAST, 1.15),
        ("ordered/fast, cold", "cold", ORDERED_REF, FAST_REF, 1.15),
        ("fast ci/fast, hot", "hot", FAST_CI, FAST, 1.3),
    ];
    for (name, mode, subject, against, limit) in goals {
        let cell = |hits| match worst(mode, subject, against, hits) {
            Some((r, at)) => format!(
                "{r:.2} ({at}) {}",
                if r <= limit { "met" } else { "**not met**" }
            ),
            None => "-".into(),
        };
        writeln!(
            out,
            "| {name} | {limit:.2} | {} | {} |",
            cell(true),
            cell(false)
        )
        .unwrap();
    }
    out
}

/// The report's sections for the ordered tables and those that ignore case.
fn newer_report(rows: &[Row], report: &mut String) {
    for (mode, hits) in [
        ("hot", true),
        ("hot", false),
        ("cold", true),
        ("cold", false),
    ] {
        let (subject, against) = if mode == "hot" {
            (ORDERED, vec![FAST, FX, STD])
        } else {
            (ORDERED_REF, vec![FAST_REF, FX, STD])
        };
        let t = ratio_table(rows, mode, hits, subject, &against);
        if !t.is_empty() {
            writeln!(
                report,
                "### zuk_ordered_map!, {mode}, {}\n\n{t}",
                if hits { "hits" } else { "misses" }
            )
            .unwrap();
        }
    }
    for hits in [true, false] {
        let t = ratio_table(rows, "hot", hits, FAST_CI, &[FAST, STD_LOWER, BSEARCH_CI]);
        if !t.is_empty() {
            writeln!(
                report,
                "### zuk_fast_map! with #![ignore_ascii_case], hot, {}\n\n{t}",
                if hits { "hits" } else { "misses" }
            )
            .unwrap();
        }
    }
    report.push_str(&newer_goals(rows));
}
