use core::fmt;

use crate::fast_map::FastMap;
use crate::hash::ZukHash;
use crate::map::KeyEq;
use crate::set::Iter;

/// An immutable set built at compile time by
/// [`zuk_fast_set!`](crate::zuk_fast_set), laid out for lookup speed.
///
/// A fast set is a [`FastMap`] whose values are `()`, with the same API as
/// [`Set`](crate::Set).
///
/// ```
/// static VOWELS: zuk::FastSet<char> = zuk::zuk_fast_set! { 'a', 'e', 'i', 'o', 'u' };
///
/// let count = "benchmark".chars().filter(|c| VOWELS.contains(c)).count();
/// assert_eq!(count, 2);
/// ```
pub struct FastSet<T: 'static> {
    /// The underlying map. Public only so that the macro can build a set in
    /// a `static` or `const` item.
    #[doc(hidden)]
    pub map: FastMap<T, ()>,
}

impl<T: 'static> Clone for FastSet<T> {
    #[inline]
    fn clone(&self) -> Self {
        *self
    }
}

impl<T: 'static> Copy for FastSet<T> {}

impl<T: 'static> FastSet<T> {
    /// The number of elements.
    ///
    /// ```
    /// const PRIMES: zuk::FastSet<u8> = zuk::zuk_fast_set! { 2u8, 3u8, 5u8, 7u8 };
    /// const N: usize = PRIMES.len();
    ///
    /// assert_eq!(N, 4);
    /// ```
    #[inline]
    pub const fn len(&self) -> usize {
        self.map.len()
    }

    /// Whether the set has no elements.
    ///
    /// ```
    /// static NONE: zuk::FastSet<u32> = zuk::zuk_fast_set! {};
    ///
    /// assert!(NONE.is_empty());
    /// ```
    #[inline]
    pub const fn is_empty(&self) -> bool {
        self.map.is_empty()
    }

    /// Whether the set has `value`.
    ///
    /// ```
    /// static STOP: zuk::FastSet<&'static str> = zuk::zuk_fast_set! { "a", "an", "the" };
    ///
    /// let words: Vec<&str> = "the map of an island".split(' ').filter(|w| !STOP.contains(*w)).collect();
    /// assert_eq!(words, ["map", "of", "island"]);
    /// ```
    #[inline(always)]
    #[must_use]
    pub fn contains<Q>(&self, value: &Q) -> bool
    where
        Q: ?Sized + ZukHash,
        T: KeyEq<Q>,
    {
        self.map.contains_key(value)
    }

    /// The stored element equal to `value`.
    ///
    /// ```
    /// static TAGS: zuk::FastSet<&'static [u8]> = zuk::zuk_fast_set! { b"div", b"span" };
    ///
    /// let input: Vec<u8> = b"span".to_vec();
    /// let tag: &'static [u8] = TAGS.get_key(&input[..]).copied().unwrap();
    /// assert_eq!(tag, b"span");
    /// ```
    #[inline(always)]
    pub fn get_key<Q>(&self, value: &Q) -> Option<&T>
    where
        Q: ?Sized + ZukHash,
        T: KeyEq<Q>,
    {
        self.map.get_key(value)
    }

    /// The elements in table order.
    ///
    /// ```
    /// static DAYS: zuk::FastSet<&'static str> = zuk::zuk_fast_set! { "sat", "sun" };
    ///
    /// let mut days: Vec<&str> = DAYS.iter().copied().collect();
    /// days.sort();
    /// assert_eq!(days, ["sat", "sun"]);
    /// ```
    #[inline]
    pub fn iter(&self) -> Iter<'_, T> {
        Iter {
            iter: self.map.keys(),
        }
    }
}

impl<'a, T: 'static> IntoIterator for &'a FastSet<T> {
    type Item = &'a T;
    type IntoIter = Iter<'a, T>;

    #[inline]
    fn into_iter(self) -> Iter<'a, T> {
        self.iter()
    }
}

impl<T: 'static + fmt::Debug> fmt::Debug for FastSet<T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_set().entries(self.iter()).finish()
    }
}
