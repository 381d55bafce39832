use core::fmt;
use core::iter::FusedIterator;

use crate::hash::ZukHash;
use crate::map::{KeyEq, Keys, Map};

/// An immutable set built at compile time by [`zuk_set!`](crate::zuk_set).
///
/// A set is a [`Map`] whose values are `()`, with the same one-probe lookup.
///
/// ```
/// static VOWELS: zuk::Set<char> = zuk::zuk_set! { 'a', 'e', 'i', 'o', 'u' };
///
/// let count = "benchmark".chars().filter(|c| VOWELS.contains(c)).count();
/// assert_eq!(count, 2);
/// ```
pub struct Set<T: 'static> {
    /// The underlying map. Public only so that the macro can build a set in
    /// a `static` or `const` item.
    #[doc(hidden)]
    pub map: Map<T, ()>,
}

impl<T: 'static> Clone for Set<T> {
    #[inline]
    fn clone(&self) -> Self {
        *self
    }
}

impl<T: 'static> Copy for Set<T> {}

impl<T: 'static> Set<T> {
    /// The number of elements.
    ///
    /// ```
    /// const PRIMES: zuk::Set<u8> = zuk::zuk_set! { 2u8, 3u8, 5u8, 7u8 };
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
    /// static NONE: zuk::Set<u32> = zuk::zuk_set! {};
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
    /// static STOP: zuk::Set<&'static str> = zuk::zuk_set! { "a", "an", "the" };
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
    /// static TAGS: zuk::Set<&'static [u8]> = zuk::zuk_set! { b"div", b"span" };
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
    /// static DAYS: zuk::Set<&'static str> = zuk::zuk_set! { "sat", "sun" };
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

impl<'a, T: 'static> IntoIterator for &'a Set<T> {
    type Item = &'a T;
    type IntoIter = Iter<'a, T>;

    #[inline]
    fn into_iter(self) -> Iter<'a, T> {
        self.iter()
    }
}

impl<T: 'static + fmt::Debug> fmt::Debug for Set<T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_set().entries(self.iter()).finish()
    }
}

/// Iterator over the elements of a [`Set`] or [`FastSet`](crate::FastSet),
/// from [`Set::iter`] or [`FastSet::iter`](crate::FastSet::iter).
pub struct Iter<'a, T> {
    pub(crate) iter: Keys<'a, T, ()>,
}

impl<'a, T> Clone for Iter<'a, T> {
    #[inline]
    fn clone(&self) -> Self {
        Iter {
            iter: self.iter.clone(),
        }
    }
}

impl<'a, T: fmt::Debug> fmt::Debug for Iter<'a, T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_list().entries(self.clone()).finish()
    }
}

impl<'a, T> Iterator for Iter<'a, T> {
    type Item = &'a T;

    #[inline]
    fn next(&mut self) -> Option<&'a T> {
        self.iter.next()
    }

    #[inline]
    fn size_hint(&self) -> (usize, Option<usize>) {
        self.iter.size_hint()
    }
}

impl<'a, T> DoubleEndedIterator for Iter<'a, T> {
    #[inline]
    fn next_back(&mut self) -> Option<&'a T> {
        self.iter.next_back()
    }
}

impl<'a, T> ExactSizeIterator for Iter<'a, T> {}

impl<'a, T> FusedIterator for Iter<'a, T> {}
