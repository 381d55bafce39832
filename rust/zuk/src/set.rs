use core::fmt;
use core::iter::FusedIterator;

use crate::map::{Keys, Map};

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

set_api!(Set, "zuk_set");
table_order_set_iter!(Set, "zuk_set");

/// Iterator over the elements of a [`Set`], [`FastSet`](crate::FastSet) or
/// [`OrderedSet`](crate::OrderedSet), from their `iter`.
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
