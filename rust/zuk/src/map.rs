use core::fmt;
use core::iter::FusedIterator;
use core::ops::{Deref, Index};
use core::slice;

use crate::hash::{displace, hash, ZukHash};

/// Backing storage of a table: a slice that the generated code places in
/// static memory.
pub enum Slice<T: 'static> {
    /// A slice with static lifetime, as the macros emit it.
    Static(&'static [T]),
}

impl<T: 'static> Slice<T> {
    /// The elements, usable in `const` contexts.
    #[inline]
    pub const fn as_slice(&self) -> &[T] {
        match *self {
            Slice::Static(s) => s,
        }
    }
}

impl<T: 'static> Deref for Slice<T> {
    type Target = [T];

    #[inline]
    fn deref(&self) -> &[T] {
        self.as_slice()
    }
}

// Manual impls: the slice is a shared reference, so copying it never needs
// `T: Clone`.
impl<T: 'static> Clone for Slice<T> {
    #[inline]
    fn clone(&self) -> Self {
        *self
    }
}

impl<T: 'static> Copy for Slice<T> {}

impl<T: 'static + fmt::Debug> fmt::Debug for Slice<T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Debug::fmt(self.as_slice(), f)
    }
}

/// Compares a stored key with a looked-up value of type `Q`.
///
/// This is what lets a lookup take a borrowed or differently shaped form of
/// the key: `&str` for `&'static str` keys, and any of `&[u8]`, `b"..."` and
/// `&[u8; N]` for keys written as byte strings (`&'static [u8; N]`), byte
/// arrays (`[u8; N]`) or byte slices (`&'static [u8]`).
///
/// An implementation must only report equality for values whose
/// [`ZukHash`] encodings are equal, or lookups would probe the wrong slot.
/// The impls here all compare values with identical encodings.
pub trait KeyEq<Q: ?Sized> {
    /// Whether the stored key `self` equals `query`.
    fn key_eq(&self, query: &Q) -> bool;
}

impl<T: ?Sized + Eq> KeyEq<T> for T {
    #[inline]
    fn key_eq(&self, query: &T) -> bool {
        self == query
    }
}

impl<T: ?Sized + Eq> KeyEq<T> for &T {
    #[inline]
    fn key_eq(&self, query: &T) -> bool {
        **self == *query
    }
}

impl<const N: usize> KeyEq<[u8]> for [u8; N] {
    #[inline]
    fn key_eq(&self, query: &[u8]) -> bool {
        self[..] == *query
    }
}

impl<const N: usize> KeyEq<[u8]> for &[u8; N] {
    #[inline]
    fn key_eq(&self, query: &[u8]) -> bool {
        self[..] == *query
    }
}

impl<const N: usize> KeyEq<[u8; N]> for &[u8] {
    #[inline]
    fn key_eq(&self, query: &[u8; N]) -> bool {
        **self == query[..]
    }
}

/// An immutable map built at compile time by [`zuk_map!`](crate::zuk_map).
///
/// The fields are public only so that the macro can build a map in a `static`
/// or `const` item; their contents are the generator's layout and are not
/// meant to be written by hand.
pub struct Map<K: 'static, V: 'static> {
    /// The hash key that the table was laid out with.
    pub key: u64,
    /// One displacement pair `(d1, d2)` per bucket.
    pub disps: Slice<(u32, u32)>,
    /// The entries in slot order.
    pub entries: Slice<(K, V)>,
}

impl<K: 'static, V: 'static> Clone for Map<K, V> {
    #[inline]
    fn clone(&self) -> Self {
        *self
    }
}

impl<K: 'static, V: 'static> Copy for Map<K, V> {}

impl<K: 'static, V: 'static> Map<K, V> {
    /// The number of entries.
    #[inline]
    pub const fn len(&self) -> usize {
        self.entries.as_slice().len()
    }

    /// Whether the map has no entries.
    #[inline]
    pub const fn is_empty(&self) -> bool {
        self.len() == 0
    }

    /// The one slot that can hold `key`, if the map has that key.
    #[inline]
    fn find<Q>(&self, key: &Q) -> Option<&(K, V)>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        let entries = self.entries.as_slice();
        let disps = self.disps.as_slice();
        // Tables are far below 2^32 entries; the guard also keeps the
        // remainders below from dividing by zero.
        let n = entries.len() as u32;
        let buckets = disps.len() as u32;
        if n == 0 || buckets == 0 {
            return None;
        }
        let h = hash(key, self.key);
        let (d1, d2) = *disps.get((h.g % buckets) as usize)?;
        let slot = displace(h.f1, h.f2, d1, d2) % n;
        let entry = entries.get(slot as usize)?;
        if entry.0.key_eq(key) {
            Some(entry)
        } else {
            None
        }
    }

    /// The value for `key`.
    #[inline]
    pub fn get<Q>(&self, key: &Q) -> Option<&V>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        self.find(key).map(|e| &e.1)
    }

    /// The stored key equal to `key`.
    #[inline]
    pub fn get_key<Q>(&self, key: &Q) -> Option<&K>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        self.find(key).map(|e| &e.0)
    }

    /// The stored key and value for `key`.
    #[inline]
    pub fn get_entry<Q>(&self, key: &Q) -> Option<(&K, &V)>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        self.find(key).map(|e| (&e.0, &e.1))
    }

    /// Whether the map has `key`.
    #[inline]
    #[must_use]
    pub fn contains_key<Q>(&self, key: &Q) -> bool
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        self.find(key).is_some()
    }

    /// The entries in table order (not the order in which they were
    /// written).
    #[inline]
    pub fn entries(&self) -> Entries<'_, K, V> {
        Entries {
            iter: self.entries.as_slice().iter(),
        }
    }

    /// The keys in table order.
    #[inline]
    pub fn keys(&self) -> Keys<'_, K, V> {
        Keys {
            iter: self.entries(),
        }
    }

    /// The values in table order.
    #[inline]
    pub fn values(&self) -> Values<'_, K, V> {
        Values {
            iter: self.entries(),
        }
    }
}

impl<'q, K: 'static, V: 'static, Q> Index<&'q Q> for Map<K, V>
where
    Q: ?Sized + ZukHash,
    K: KeyEq<Q>,
{
    type Output = V;

    /// # Panics
    ///
    /// If the map has no such key.
    #[inline]
    fn index(&self, key: &'q Q) -> &V {
        match self.get(key) {
            Some(v) => v,
            None => panic!("zuk::Map: no entry found for key"),
        }
    }
}

impl<'a, K: 'static, V: 'static> IntoIterator for &'a Map<K, V> {
    type Item = (&'a K, &'a V);
    type IntoIter = Entries<'a, K, V>;

    #[inline]
    fn into_iter(self) -> Entries<'a, K, V> {
        self.entries()
    }
}

impl<K: 'static + fmt::Debug, V: 'static + fmt::Debug> fmt::Debug for Map<K, V> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_map().entries(self.entries()).finish()
    }
}

/// Iterator over the entries of a [`Map`], from [`Map::entries`].
pub struct Entries<'a, K, V> {
    iter: slice::Iter<'a, (K, V)>,
}

impl<'a, K, V> Clone for Entries<'a, K, V> {
    #[inline]
    fn clone(&self) -> Self {
        Entries {
            iter: self.iter.clone(),
        }
    }
}

impl<'a, K: fmt::Debug, V: fmt::Debug> fmt::Debug for Entries<'a, K, V> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_list().entries(self.clone()).finish()
    }
}

impl<'a, K, V> Iterator for Entries<'a, K, V> {
    type Item = (&'a K, &'a V);

    #[inline]
    fn next(&mut self) -> Option<(&'a K, &'a V)> {
        self.iter.next().map(|e| (&e.0, &e.1))
    }

    #[inline]
    fn size_hint(&self) -> (usize, Option<usize>) {
        self.iter.size_hint()
    }
}

impl<'a, K, V> DoubleEndedIterator for Entries<'a, K, V> {
    #[inline]
    fn next_back(&mut self) -> Option<(&'a K, &'a V)> {
        self.iter.next_back().map(|e| (&e.0, &e.1))
    }
}

impl<'a, K, V> ExactSizeIterator for Entries<'a, K, V> {}

impl<'a, K, V> FusedIterator for Entries<'a, K, V> {}

macro_rules! projection_iter {
    ($(#[$doc:meta])* $name:ident, $item:ident, $field:tt) => {
        $(#[$doc])*
        pub struct $name<'a, K, V> {
            iter: Entries<'a, K, V>,
        }

        impl<'a, K, V> Clone for $name<'a, K, V> {
            #[inline]
            fn clone(&self) -> Self {
                $name {
                    iter: self.iter.clone(),
                }
            }
        }

        impl<'a, K: fmt::Debug, V: fmt::Debug> fmt::Debug for $name<'a, K, V> {
            fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
                f.debug_list().entries(self.clone()).finish()
            }
        }

        impl<'a, K, V> Iterator for $name<'a, K, V> {
            type Item = &'a $item;

            #[inline]
            fn next(&mut self) -> Option<&'a $item> {
                self.iter.next().map(|e| e.$field)
            }

            #[inline]
            fn size_hint(&self) -> (usize, Option<usize>) {
                self.iter.size_hint()
            }
        }

        impl<'a, K, V> DoubleEndedIterator for $name<'a, K, V> {
            #[inline]
            fn next_back(&mut self) -> Option<&'a $item> {
                self.iter.next_back().map(|e| e.$field)
            }
        }

        impl<'a, K, V> ExactSizeIterator for $name<'a, K, V> {}

        impl<'a, K, V> FusedIterator for $name<'a, K, V> {}
    };
}

projection_iter!(
    /// Iterator over the keys of a [`Map`], from [`Map::keys`].
    Keys, K, 0
);
projection_iter!(
    /// Iterator over the values of a [`Map`], from [`Map::values`].
    Values, V, 1
);
