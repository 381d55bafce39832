//! Checks shared by the end-to-end tests of the macros of every family.
//!
//! Every table in the tests is compared against the list of entries it was
//! written with, through every lookup the runtime offers, so that a fault in
//! key evaluation, hashing, slot placement or emission shows up as a missing
//! or wrong entry. Most tables are built three times from one body, by
//! `zuk_map!`, `zuk_fast_map!` and `zuk_ordered_map!` (see [`maps!`] and
//! [`sets!`]), and every check runs on each table it is given; an ordered
//! table's positions are checked against its iteration too.

use core::fmt::Debug;

use zuk::{
    Entries, FastMap, FastSet, Iter, KeyEq, Keys, Map, OrderedMap, OrderedSet, Set, Values, ZukHash,
};

/// A table of each family, built from one body by [`maps!`].
pub type Maps<K, V> = (Map<K, V>, FastMap<K, V>, OrderedMap<K, V>);
/// A set of each family, built from one body by [`sets!`].
pub type Sets<T> = (Set<T>, FastSet<T>, OrderedSet<T>);

/// `(zuk_map! { BODY }, zuk_fast_map! { BODY }, zuk_ordered_map! { BODY })`,
/// of type [`Maps`].
#[macro_export]
macro_rules! maps {
    ($($body:tt)*) => {
        (
            zuk::zuk_map! { $($body)* },
            zuk::zuk_fast_map! { $($body)* },
            zuk::zuk_ordered_map! { $($body)* },
        )
    };
}

/// `(zuk_set! { BODY }, zuk_fast_set! { BODY }, zuk_ordered_set! { BODY })`,
/// of type [`Sets`].
#[macro_export]
macro_rules! sets {
    ($($body:tt)*) => {
        (
            zuk::zuk_set! { $($body)* },
            zuk::zuk_fast_set! { $($body)* },
            zuk::zuk_ordered_set! { $($body)* },
        )
    };
}

/// Runs the body once with `$t` bound to each table of a triple.
#[macro_export]
macro_rules! each {
    ($tables:expr, |$t:ident| $body:expr) => {{
        {
            let $t = &$tables.0;
            $body;
        }
        {
            let $t = &$tables.1;
            $body;
        }
        {
            let $t = &$tables.2;
            $body;
        }
    }};
}

/// Number of buckets a table of `n` keys has in either family: one for
/// every five keys, rounded up.
pub fn bucket_count(n: usize) -> usize {
    (n + 4) / 5
}

/// The API of both map types, so that one check serves both.
pub trait Lookup<K: 'static, V: 'static> {
    /// "zuk_map!" or "zuk_fast_map!", for messages.
    const FAMILY: &'static str;
    fn len(&self) -> usize;
    fn is_empty(&self) -> bool;
    fn get<Q: ?Sized + ZukHash>(&self, k: &Q) -> Option<&V>
    where
        K: KeyEq<Q>;
    fn get_key<Q: ?Sized + ZukHash>(&self, k: &Q) -> Option<&K>
    where
        K: KeyEq<Q>;
    fn get_entry<Q: ?Sized + ZukHash>(&self, k: &Q) -> Option<(&K, &V)>
    where
        K: KeyEq<Q>;
    fn contains_key<Q: ?Sized + ZukHash>(&self, k: &Q) -> bool
    where
        K: KeyEq<Q>;
    fn index<Q: ?Sized + ZukHash>(&self, k: &Q) -> &V
    where
        K: KeyEq<Q>;
    fn entries(&self) -> Entries<'_, K, V>;
    fn keys(&self) -> Keys<'_, K, V>;
    fn values(&self) -> Values<'_, K, V>;
    /// Through `IntoIterator for &Table`.
    fn into_entries(&self) -> Entries<'_, K, V>;
    /// The layout besides the entries: the hash key or seed, then the
    /// displacements or the pilots and tags, as numbers.
    fn layout(&self) -> Vec<u64>;
    fn buckets(&self) -> usize;
}

macro_rules! lookup_impl {
    ($family:literal, $table:ident, |$m:ident| $layout:expr, |$b:ident| $buckets:expr) => {
        impl<K: 'static, V: 'static> Lookup<K, V> for $table<K, V> {
            const FAMILY: &'static str = $family;
            fn len(&self) -> usize {
                $table::len(self)
            }
            fn is_empty(&self) -> bool {
                $table::is_empty(self)
            }
            fn get<Q: ?Sized + ZukHash>(&self, k: &Q) -> Option<&V>
            where
                K: KeyEq<Q>,
            {
                $table::get(self, k)
            }
            fn get_key<Q: ?Sized + ZukHash>(&self, k: &Q) -> Option<&K>
            where
                K: KeyEq<Q>,
            {
                $table::get_key(self, k)
            }
            fn get_entry<Q: ?Sized + ZukHash>(&self, k: &Q) -> Option<(&K, &V)>
            where
                K: KeyEq<Q>,
            {
                $table::get_entry(self, k)
            }
            fn contains_key<Q: ?Sized + ZukHash>(&self, k: &Q) -> bool
            where
                K: KeyEq<Q>,
            {
                $table::contains_key(self, k)
            }
            fn index<Q: ?Sized + ZukHash>(&self, k: &Q) -> &V
            where
                K: KeyEq<Q>,
            {
                &self[k]
            }
            fn entries(&self) -> Entries<'_, K, V> {
                $table::entries(self)
            }
            fn keys(&self) -> Keys<'_, K, V> {
                $table::keys(self)
            }
            fn values(&self) -> Values<'_, K, V> {
                $table::values(self)
            }
            fn into_entries(&self) -> Entries<'_, K, V> {
                self.into_iter()
            }
            fn layout(&self) -> Vec<u64> {
                let $m = self;
                $layout
            }
            fn buckets(&self) -> usize {
                let $b = self;
                $buckets
            }
        }
    };
}

lookup_impl!(
    "zuk_map!",
    Map,
    |m| {
        let mut v = vec![m.key];
        v.extend(m.disps.iter().flat_map(|&(d1, d2)| [d1 as u64, d2 as u64]));
        v
    },
    |m| m.disps.len()
);

lookup_impl!(
    "zuk_fast_map!",
    FastMap,
    |m| {
        assert_eq!(m.tags.len(), m.entries.len(), "one tag per slot");
        let mut v = vec![m.seed];
        v.extend(m.pilots.iter().copied());
        v.extend(m.tags.iter().map(|&t| t as u64));
        v
    },
    |m| m.pilots.len()
);

lookup_impl!(
    "zuk_ordered_map!",
    OrderedMap,
    |m| {
        assert_eq!(m.tags.len(), m.entries.len(), "one tag per slot");
        // Both permutations (the macros' layout up to 65,536 entries), or
        // an index per slot.
        let n = m.entries.len();
        if m.indices.is_empty() {
            assert_eq!(
                (m.order.len(), m.positions.len()),
                (n, n),
                "a slot and a position per entry"
            );
        } else {
            assert_eq!(m.indices.len(), n, "one index per slot");
            assert!(m.order.is_empty() && m.positions.is_empty());
        }
        for (i, &slot) in m.order.iter().enumerate() {
            assert_eq!(
                m.positions[slot as usize] as usize, i,
                "order and positions are inverse"
            );
        }
        let mut v = vec![m.seed];
        v.extend(m.pilots.iter().copied());
        v.extend(m.tags.iter().map(|&t| t as u64));
        v
    },
    |m| m.pilots.len()
);

/// What the checks take: one table of any family, or one of each.
pub trait Tables<K: 'static, V: 'static> {
    fn sip(&self) -> Option<&Map<K, V>> {
        None
    }
    fn fast(&self) -> Option<&FastMap<K, V>> {
        None
    }
    fn ordered(&self) -> Option<&OrderedMap<K, V>> {
        None
    }
}

impl<K: 'static, V: 'static> Tables<K, V> for OrderedMap<K, V> {
    fn ordered(&self) -> Option<&OrderedMap<K, V>> {
        Some(self)
    }
}

impl<K: 'static, V: 'static> Tables<K, V> for Map<K, V> {
    fn sip(&self) -> Option<&Map<K, V>> {
        Some(self)
    }
}

impl<K: 'static, V: 'static> Tables<K, V> for FastMap<K, V> {
    fn fast(&self) -> Option<&FastMap<K, V>> {
        Some(self)
    }
}

impl<K: 'static, V: 'static> Tables<K, V> for Maps<K, V> {
    fn sip(&self) -> Option<&Map<K, V>> {
        Some(&self.0)
    }
    fn fast(&self) -> Option<&FastMap<K, V>> {
        Some(&self.1)
    }
    fn ordered(&self) -> Option<&OrderedMap<K, V>> {
        Some(&self.2)
    }
}

/// The sets a check takes, as the maps behind them.
pub trait SetTables<T: 'static> {
    fn sip(&self) -> Option<&Set<T>> {
        None
    }
    fn fast(&self) -> Option<&FastSet<T>> {
        None
    }
    fn ordered(&self) -> Option<&OrderedSet<T>> {
        None
    }
}

impl<T: 'static> SetTables<T> for OrderedSet<T> {
    fn ordered(&self) -> Option<&OrderedSet<T>> {
        Some(self)
    }
}

impl<T: 'static> SetTables<T> for Set<T> {
    fn sip(&self) -> Option<&Set<T>> {
        Some(self)
    }
}

impl<T: 'static> SetTables<T> for FastSet<T> {
    fn fast(&self) -> Option<&FastSet<T>> {
        Some(self)
    }
}

impl<T: 'static> SetTables<T> for Sets<T> {
    fn sip(&self) -> Option<&Set<T>> {
        Some(&self.0)
    }
    fn fast(&self) -> Option<&FastSet<T>> {
        Some(&self.1)
    }
    fn ordered(&self) -> Option<&OrderedSet<T>> {
        Some(&self.2)
    }
}

/// Asserts that every table of `tables` holds exactly the entries of
/// `expected` (given in any order, keys as their runtime values): each key is
/// found with its value by every lookup, and iteration visits every entry
/// once.
pub fn check_map<K, V>(tables: &impl Tables<K, V>, expected: &[(K, V)])
where
    K: KeyEq<K> + ZukHash + PartialEq + Debug + 'static,
    V: PartialEq + Debug + 'static,
{
    if let Some(m) = tables.sip() {
        check_one_map(m, expected);
    }
    if let Some(m) = tables.fast() {
        check_one_map(m, expected);
    }
    if let Some(m) = tables.ordered() {
        check_one_map(m, expected);
        check_positions(m);
    }
}

/// Asserts that an ordered map's positions agree with its iteration: the
/// entry at index i is the i-th one iterated, found at index i by its key.
pub fn check_positions<K, V>(map: &OrderedMap<K, V>)
where
    K: KeyEq<K> + ZukHash + PartialEq + Debug + 'static,
    V: PartialEq + Debug + 'static,
{
    let entries: Vec<(&K, &V)> = map.entries().collect();
    for (i, &(k, v)) in entries.iter().enumerate() {
        assert_eq!(map.get_index(i), Some((k, v)), "get_index({i})");
        assert_eq!(map.get_index_of(k), Some(i), "get_index_of({:?})", k);
        assert_eq!(map.get_full(k), Some((i, k, v)), "get_full({:?})", k);
        assert_eq!(&map[i], v, "[{i}]");
    }
    assert_eq!(map.get_index(entries.len()), None);
    assert_eq!(map.first(), entries.first().copied());
    assert_eq!(map.last(), entries.last().copied());
    let back: Vec<(&K, &V)> = map.entries().rev().collect();
    assert!(back.iter().rev().eq(entries.iter()), "entries().rev()");
}

fn check_one_map<K, V, M>(map: &M, expected: &[(K, V)])
where
    K: KeyEq<K> + ZukHash + PartialEq + Debug + 'static,
    V: PartialEq + Debug + 'static,
    M: Lookup<K, V>,
{
    let family = M::FAMILY;
    assert_eq!(map.len(), expected.len(), "{family} len");
    assert_eq!(map.is_empty(), expected.is_empty());
    assert_eq!(
        map.buckets(),
        bucket_count(expected.len()),
        "{family} bucket count"
    );
    map.layout();
    for (k, v) in expected {
        assert_eq!(map.get(k), Some(v), "{family} get({:?})", k);
        assert_eq!(map.get_key(k), Some(k), "{family} get_key({:?})", k);
        assert_eq!(
            map.get_entry(k),
            Some((k, v)),
            "{family} get_entry({:?})",
            k
        );
        assert!(map.contains_key(k), "{family} contains_key({:?})", k);
        assert_eq!(map.index(k), v, "{family} index [{:?}]", k);
    }
    check_iteration(map, expected);
}

/// Asserts that iteration over `map` visits every entry of `expected` exactly
/// once, by each of the iterators.
fn check_iteration<K, V, M>(map: &M, expected: &[(K, V)])
where
    K: PartialEq + Debug + 'static,
    V: PartialEq + Debug + 'static,
    M: Lookup<K, V>,
{
    let family = M::FAMILY;
    let mut seen = vec![0usize; expected.len()];
    for (k, v) in map.entries() {
        let i = expected
            .iter()
            .position(|e| e.0 == *k)
            .unwrap_or_else(|| panic!("{family} iteration yields unexpected key {:?}", k));
        assert_eq!(*v, expected[i].1, "{family} iterated value of {:?}", k);
        seen[i] += 1;
    }
    for (i, n) in seen.iter().enumerate() {
        assert_eq!(
            *n, 1,
            "{family}: key {:?} visited {} times",
            expected[i].0, n
        );
    }
    assert_eq!(map.entries().len(), expected.len());
    assert_eq!(map.entries().rev().count(), expected.len());
    assert_eq!(map.into_entries().count(), expected.len());
    // keys() and values() follow the table order of entries().
    let pairs: Vec<(&K, &V)> = map.entries().collect();
    let keys: Vec<&K> = map.keys().collect();
    let values: Vec<&V> = map.values().collect();
    assert_eq!(keys, pairs.iter().map(|p| p.0).collect::<Vec<_>>());
    assert_eq!(values, pairs.iter().map(|p| p.1).collect::<Vec<_>>());
}

/// Asserts that none of `absent` is found by any lookup in any table of
/// `tables`.
pub fn check_absent<K, V, Q>(tables: &impl Tables<K, V>, absent: &[&Q])
where
    K: KeyEq<Q> + 'static,
    V: 'static,
    Q: ?Sized + ZukHash + Debug,
{
    if let Some(m) = tables.sip() {
        check_one_absent(m, absent);
    }
    if let Some(m) = tables.fast() {
        check_one_absent(m, absent);
    }
    if let Some(m) = tables.ordered() {
        check_one_absent(m, absent);
        for q in absent {
            assert_eq!(m.get_index_of(*q), None, "get_index_of({:?})", q);
        }
    }
}

fn check_one_absent<K, V, Q, M>(map: &M, absent: &[&Q])
where
    K: KeyEq<Q> + 'static,
    V: 'static,
    Q: ?Sized + ZukHash + Debug,
    M: Lookup<K, V>,
{
    let family = M::FAMILY;
    for q in absent {
        assert!(
            map.get(*q).is_none(),
            "{family} get({:?}) finds an entry",
            q
        );
        assert!(
            map.get_key(*q).is_none(),
            "{family} get_key({:?}) finds an entry",
            q
        );
        assert!(
            map.get_entry(*q).is_none(),
            "{family} get_entry({:?}) finds an entry",
            q
        );
        assert!(!map.contains_key(*q), "{family} contains_key({:?})", q);
    }
}

/// Asserts that every set of `sets` holds exactly the elements of `expected`
/// (any order).
pub fn check_set<T>(sets: &impl SetTables<T>, expected: &[T])
where
    T: KeyEq<T> + ZukHash + PartialEq + Debug + 'static,
{
    if let Some(s) = sets.sip() {
        assert_eq!(
            s.map.buckets(),
            bucket_count(expected.len()),
            "zuk_set! bucket count"
        );
        assert_eq!(s.is_empty(), expected.is_empty());
        assert_eq!(s.into_iter().count(), expected.len());
        let (contains, get_key) = (|k: &T| s.contains(k), |k: &T| s.get_key(k));
        check_set_api("zuk_set!", expected, s.len(), s.iter(), contains, get_key);
    }
    if let Some(s) = sets.fast() {
        assert_eq!(
            s.map.buckets(),
            bucket_count(expected.len()),
            "zuk_fast_set! bucket count"
        );
        assert_eq!(s.is_empty(), expected.is_empty());
        assert_eq!(s.into_iter().count(), expected.len());
        let (contains, get_key) = (|k: &T| s.contains(k), |k: &T| s.get_key(k));
        check_set_api(
            "zuk_fast_set!",
            expected,
            s.len(),
            s.iter(),
            contains,
            get_key,
        );
    }
    if let Some(s) = sets.ordered() {
        assert_eq!(s.is_empty(), expected.is_empty());
        assert_eq!(s.into_iter().count(), expected.len());
        let (contains, get_key) = (|k: &T| s.contains(k), |k: &T| s.get_key(k));
        check_set_api(
            "zuk_ordered_set!",
            expected,
            s.len(),
            s.iter(),
            contains,
            get_key,
        );
        check_positions(&s.map);
        for (i, k) in s.iter().enumerate() {
            assert_eq!(s.get_index(i), Some(k));
            assert_eq!(s.get_index_of(k), Some(i));
            assert_eq!(s.get_full(k), Some((i, k)));
            assert_eq!(&s[i], k);
        }
        assert_eq!(s.first(), s.iter().next());
        assert_eq!(s.last(), s.iter().next_back());
    }
}

fn check_set_api<'a, T: PartialEq + Debug + 'a>(
    family: &str,
    expected: &[T],
    len: usize,
    iter: Iter<'a, T>,
    contains: impl Fn(&T) -> bool,
    get_key: impl Fn(&T) -> Option<&'a T>,
) {
    assert_eq!(len, expected.len(), "{family} len");
    assert_eq!(iter.len(), expected.len());
    let mut seen = vec![0usize; expected.len()];
    for k in iter {
        let i = expected
            .iter()
            .position(|e| e == k)
            .unwrap_or_else(|| panic!("{family} iteration yields unexpected element {:?}", k));
        seen[i] += 1;
    }
    for (i, n) in seen.iter().enumerate() {
        assert_eq!(
            *n, 1,
            "{family}: element {:?} visited {} times",
            expected[i], n
        );
    }
    for k in expected {
        assert!(contains(k), "{family} contains({:?})", k);
        assert_eq!(get_key(k), Some(k), "{family} get_key({:?})", k);
    }
}

/// Asserts that none of `absent` is in any set of `sets`.
pub fn check_not_in<T, Q>(sets: &impl SetTables<T>, absent: &[&Q])
where
    T: KeyEq<Q> + 'static,
    Q: ?Sized + ZukHash + Debug,
{
    for q in absent {
        if let Some(s) = sets.sip() {
            assert!(!s.contains(*q), "zuk_set! contains({:?})", q);
            assert!(s.get_key(*q).is_none(), "zuk_set! get_key({:?})", q);
        }
        if let Some(s) = sets.fast() {
            assert!(!s.contains(*q), "zuk_fast_set! contains({:?})", q);
            assert!(s.get_key(*q).is_none(), "zuk_fast_set! get_key({:?})", q);
        }
        if let Some(s) = sets.ordered() {
            assert!(!s.contains(*q), "zuk_ordered_set! contains({:?})", q);
            assert!(
                s.get_index_of(*q).is_none(),
                "zuk_ordered_set! get_index_of({:?})",
                q
            );
        }
    }
}
