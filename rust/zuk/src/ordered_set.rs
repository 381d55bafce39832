use crate::hash::ZukHash;
use crate::map::KeyEq;
use crate::ordered_map::OrderedMap;
use crate::set::Iter;

/// An immutable set built at compile time by
/// [`zuk_ordered_set!`](crate::zuk_ordered_set) that keeps its elements in
/// the order in which they were written.
///
/// An ordered set is an [`OrderedMap`] whose values are `()`: the API of a
/// [`FastSet`](crate::FastSet), with iteration in source order and
/// positions.
///
/// ```
/// static STEPS: zuk::OrderedSet<&str> = zuk::zuk_ordered_set! { "fetch", "build", "test" };
///
/// assert!(STEPS.contains("build"));
/// assert_eq!(STEPS.get_index_of("test"), Some(2));
/// let all: Vec<&str> = STEPS.iter().copied().collect();
/// assert_eq!(all, ["fetch", "build", "test"]);
/// ```
pub struct OrderedSet<T: 'static> {
    /// The underlying map. Public only so that the macro can build a set in
    /// a `static` or `const` item.
    #[doc(hidden)]
    pub map: OrderedMap<T, ()>,
}

impl<T: 'static> OrderedSet<T> {
    /// The elements in the order in which they were written.
    ///
    /// ```
    /// static DAYS: zuk::OrderedSet<&str> = zuk::zuk_ordered_set! { "sat", "sun" };
    ///
    /// let days: Vec<&str> = DAYS.iter().copied().collect();
    /// assert_eq!(days, ["sat", "sun"]);
    /// assert_eq!(DAYS.iter().rev().next(), Some(&"sun"));
    /// ```
    #[inline]
    pub fn iter(&self) -> Iter<'_, T> {
        Iter {
            iter: self.map.keys(),
        }
    }

    /// The element at `index`, counting from 0 in the order in which they
    /// were written.
    ///
    /// ```
    /// static RANKS: zuk::OrderedSet<char> = zuk::zuk_ordered_set! { 'A', 'K', 'Q' };
    ///
    /// assert_eq!(RANKS.get_index(1), Some(&'K'));
    /// assert_eq!(RANKS.get_index(3), None);
    /// ```
    #[inline]
    pub fn get_index(&self, index: usize) -> Option<&T> {
        self.map.get_index(index).map(|(k, _)| k)
    }

    /// The index of `value`.
    ///
    /// ```
    /// static RANKS: zuk::OrderedSet<char> = zuk::zuk_ordered_set! { 'A', 'K', 'Q' };
    ///
    /// assert_eq!(RANKS.get_index_of(&'Q'), Some(2));
    /// assert_eq!(RANKS.get_index_of(&'J'), None);
    /// ```
    #[inline(always)]
    pub fn get_index_of<Q>(&self, value: &Q) -> Option<usize>
    where
        Q: ?Sized + ZukHash,
        T: KeyEq<Q>,
    {
        self.map.get_index_of(value)
    }

    /// The index and stored element equal to `value`.
    ///
    /// ```
    /// static RANKS: zuk::OrderedSet<char> = zuk::zuk_ordered_set! { 'A', 'K', 'Q' };
    ///
    /// assert_eq!(RANKS.get_full(&'K'), Some((1, &'K')));
    /// ```
    #[inline(always)]
    pub fn get_full<Q>(&self, value: &Q) -> Option<(usize, &T)>
    where
        Q: ?Sized + ZukHash,
        T: KeyEq<Q>,
    {
        self.map.get_full(value).map(|(i, k, _)| (i, k))
    }

    /// The first element written.
    ///
    /// ```
    /// static RANKS: zuk::OrderedSet<char> = zuk::zuk_ordered_set! { 'A', 'K', 'Q' };
    ///
    /// assert_eq!(RANKS.first(), Some(&'A'));
    /// assert_eq!(RANKS.last(), Some(&'Q'));
    /// ```
    #[inline]
    pub fn first(&self) -> Option<&T> {
        self.map.first().map(|(k, _)| k)
    }

    /// The last element written.
    #[inline]
    pub fn last(&self) -> Option<&T> {
        self.map.last().map(|(k, _)| k)
    }
}

impl<T: 'static> core::ops::Index<usize> for OrderedSet<T> {
    type Output = T;

    /// The element at `index`.
    ///
    /// # Panics
    ///
    /// If `index` is not below [`len`](Self::len).
    #[inline]
    fn index(&self, index: usize) -> &T {
        match self.map.get_index(index) {
            Some((k, _)) => k,
            None => panic!("zuk::OrderedSet: index out of bounds"),
        }
    }
}

set_api!(OrderedSet, "zuk_ordered_set");
