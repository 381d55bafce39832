//! Checks shared by the end-to-end tests of `zuk_map!` and `zuk_set!`.
//!
//! Every table in the tests is compared against the list of entries it was
//! written with, through every lookup the runtime offers, so that a fault in
//! key evaluation, hashing, slot placement or emission shows up as a missing
//! or wrong entry.

use core::fmt::Debug;

use zuk::{KeyEq, Map, Set, ZukHash};

/// Number of displacement pairs a table of `n` keys carries: one bucket for
/// every five keys, rounded up.
pub fn bucket_count(n: usize) -> usize {
    (n + 4) / 5
}

/// Asserts that `map` holds exactly the entries of `expected` (given in any
/// order, keys as their runtime values): each key is found with its value by
/// every lookup, and iteration visits every entry once.
pub fn check_map<K, V>(map: &Map<K, V>, expected: &[(K, V)])
where
    K: KeyEq<K> + ZukHash + PartialEq + Debug,
    V: PartialEq + Debug,
{
    assert_eq!(map.len(), expected.len(), "len of {:?}", map);
    assert_eq!(map.is_empty(), expected.is_empty());
    assert_eq!(map.disps.len(), bucket_count(expected.len()), "bucket count");
    for (k, v) in expected {
        assert_eq!(map.get(k), Some(v), "get({:?})", k);
        assert_eq!(map.get_key(k), Some(k), "get_key({:?})", k);
        assert_eq!(map.get_entry(k), Some((k, v)), "get_entry({:?})", k);
        assert!(map.contains_key(k), "contains_key({:?})", k);
        assert_eq!(&map[k], v, "index [{:?}]", k);
    }
    check_iteration(map, expected);
}

/// Asserts that iteration over `map` visits every entry of `expected` exactly
/// once, by each of the iterators.
pub fn check_iteration<K, V>(map: &Map<K, V>, expected: &[(K, V)])
where
    K: PartialEq + Debug,
    V: PartialEq + Debug,
{
    let mut seen = vec![0usize; expected.len()];
    for (k, v) in map.entries() {
        let i = expected
            .iter()
            .position(|e| e.0 == *k)
            .unwrap_or_else(|| panic!("iteration yields unexpected key {:?}", k));
        assert_eq!(*v, expected[i].1, "iterated value of {:?}", k);
        seen[i] += 1;
    }
    for (i, n) in seen.iter().enumerate() {
        assert_eq!(*n, 1, "key {:?} visited {} times", expected[i].0, n);
    }
    assert_eq!(map.entries().len(), expected.len());
    assert_eq!(map.entries().rev().count(), expected.len());
    assert_eq!((&map).into_iter().count(), expected.len());
    // keys() and values() follow the table order of entries().
    let pairs: Vec<(&K, &V)> = map.entries().collect();
    let keys: Vec<&K> = map.keys().collect();
    let values: Vec<&V> = map.values().collect();
    assert_eq!(keys, pairs.iter().map(|p| p.0).collect::<Vec<_>>());
    assert_eq!(values, pairs.iter().map(|p| p.1).collect::<Vec<_>>());
}

/// Asserts that none of `absent` is found in `map` by any lookup.
pub fn check_absent<K, V, Q>(map: &Map<K, V>, absent: &[&Q])
where
    K: KeyEq<Q>,
    Q: ?Sized + ZukHash + Debug,
{
    for q in absent {
        assert!(map.get(*q).is_none(), "get({:?}) finds an entry", q);
        assert!(map.get_key(*q).is_none(), "get_key({:?}) finds an entry", q);
        assert!(map.get_entry(*q).is_none(), "get_entry({:?}) finds an entry", q);
        assert!(!map.contains_key(*q), "contains_key({:?})", q);
    }
}

/// Asserts that `set` holds exactly the elements of `expected` (any order).
pub fn check_set<T>(set: &Set<T>, expected: &[T])
where
    T: KeyEq<T> + ZukHash + PartialEq + Debug,
{
    assert_eq!(set.len(), expected.len(), "len of {:?}", set);
    assert_eq!(set.is_empty(), expected.is_empty());
    assert_eq!(set.map.disps.len(), bucket_count(expected.len()), "bucket count");
    for k in expected {
        assert!(set.contains(k), "contains({:?})", k);
        assert_eq!(set.get_key(k), Some(k), "get_key({:?})", k);
    }
    let mut seen = vec![0usize; expected.len()];
    for k in set.iter() {
        let i = expected
            .iter()
            .position(|e| e == k)
            .unwrap_or_else(|| panic!("iteration yields unexpected element {:?}", k));
        seen[i] += 1;
    }
    for (i, n) in seen.iter().enumerate() {
        assert_eq!(*n, 1, "element {:?} visited {} times", expected[i], n);
    }
    assert_eq!(set.iter().len(), expected.len());
    assert_eq!((&set).into_iter().count(), expected.len());
}

/// Asserts that none of `absent` is in `set`.
pub fn check_not_in<T, Q>(set: &Set<T>, absent: &[&Q])
where
    T: KeyEq<Q>,
    Q: ?Sized + ZukHash + Debug,
{
    for q in absent {
        assert!(!set.contains(*q), "contains({:?})", q);
        assert!(set.get_key(*q).is_none(), "get_key({:?})", q);
    }
}
