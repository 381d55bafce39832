use crate::fast_map::FastMap;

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

set_api!(FastSet, "zuk_fast_set");
table_order_set_iter!(FastSet, "zuk_fast_set");
