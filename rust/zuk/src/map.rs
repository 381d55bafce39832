use core::fmt;
use core::iter::FusedIterator;
use core::ops::Deref;
use core::slice;

use crate::hash::{displace, ZukHash};

/// Backing storage of a table: a slice that the generated code places in
/// static memory.
#[doc(hidden)]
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
/// The impls here all compare values with identical encodings, except those
/// for [`IgnoreAsciiCase`](crate::IgnoreAsciiCase) keys, which compare and
/// hash their queries with ASCII case folded.
pub trait KeyEq<Q: ?Sized> {
    /// Whether the stored key `self` equals `query`.
    fn key_eq(&self, query: &Q) -> bool;

    /// The fast tables' lookup of `query` among keys of this type: `probe`
    /// takes the query's hash to the one entry that may hold it (its index
    /// and key), and the query is compared with that key. Keys that ignore
    /// ASCII case hash and compare the query folded, reading its words once
    /// for both. There is no reason to override it elsewhere.
    #[doc(hidden)]
    #[inline(always)]
    fn zuk_fast_find<'a, F>(query: &Q, seed: u64, probe: F) -> Option<usize>
    where
        Q: ZukHash,
        Self: Sized + 'static,
        F: FnOnce(u64) -> Option<(usize, &'a Self)>,
    {
        let (index, key) = probe(query.zuk_fast_hash(seed))?;
        if crate::fast_map::key_matches(key, query) {
            Some(index)
        } else {
            None
        }
    }
}

impl<T: ?Sized + Eq> KeyEq<T> for T {
    #[inline(always)]
    fn key_eq(&self, query: &T) -> bool {
        self == query
    }
}

impl<T: ?Sized + Eq> KeyEq<T> for &T {
    #[inline(always)]
    fn key_eq(&self, query: &T) -> bool {
        **self == *query
    }
}

impl<const N: usize> KeyEq<[u8]> for [u8; N] {
    #[inline(always)]
    fn key_eq(&self, query: &[u8]) -> bool {
        self[..] == *query
    }
}

impl<const N: usize> KeyEq<[u8]> for &[u8; N] {
    #[inline(always)]
    fn key_eq(&self, query: &[u8]) -> bool {
        self[..] == *query
    }
}

impl<const N: usize> KeyEq<[u8; N]> for &[u8] {
    #[inline(always)]
    fn key_eq(&self, query: &[u8; N]) -> bool {
        **self == query[..]
    }
}

/// The last step of a lookup in either family: the entry in `slot`, if it
/// holds `key`.
#[inline(always)]
pub(crate) fn probe<'a, K, V, Q>(entries: &'a [(K, V)], slot: usize, key: &Q) -> Option<&'a (K, V)>
where
    Q: ?Sized,
    K: KeyEq<Q>,
{
    let entry = entries.get(slot)?;
    if entry.0.key_eq(key) {
        Some(entry)
    } else {
        None
    }
}

/// An immutable map built at compile time by [`zuk_map!`](crate::zuk_map).
///
/// A lookup hashes the key once and compares it with the one entry that the
/// hash selects. The map is `Copy`: it is three words that point into static
/// memory.
///
/// ```
/// static STATUS: zuk::Map<u16, &'static str> = zuk::zuk_map! {
///     200u16 => "OK",
///     404u16 => "Not Found",
///     503u16 => "Service Unavailable",
/// };
///
/// assert_eq!(STATUS.get(&404), Some(&"Not Found"));
/// assert_eq!(STATUS.len(), 3);
/// ```
pub struct Map<K: 'static, V: 'static> {
    // The fields are public only so that the macro can build a map in a
    // `static` or `const` item; they hold the generator's layout.
    /// The hash key that the table was laid out with.
    #[doc(hidden)]
    pub key: u64,
    /// One displacement pair `(d1, d2)` per bucket.
    #[doc(hidden)]
    pub disps: Slice<(u32, u32)>,
    /// The entries in slot order.
    #[doc(hidden)]
    pub entries: Slice<(K, V)>,
}

impl<K: 'static, V: 'static> Map<K, V> {
    /// The one slot that can hold `key`, if the map has that key.
    ///
    /// Always inlined, hash included: out of line, the lookup of a `&str`
    /// became a call, and the hash state went through memory. Nothing here
    /// can panic, whatever the fields hold.
    #[inline(always)]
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
        let (h1, h2) = key.zuk_hash128(0, self.key);
        let (g, f1, f2) = ((h1 >> 32) as u32, h1 as u32, h2 as u32);
        // A multiply by a reciprocal that a lookup computes alongside the
        // hash (so the division leaves the critical path) measured no faster
        // in a loop over one map, and slower across many maps.
        let (d1, d2) = *disps.get((g % buckets) as usize)?;
        let slot = displace(f1, f2, d1, d2) % n;
        probe(entries, slot as usize, key)
    }
}

map_api!(Map, "zuk_map");
table_order_iter!(Map, "zuk_map");

/// Iterator over the entries of a [`Map`], [`FastMap`](crate::FastMap) or
/// [`OrderedMap`](crate::OrderedMap), from their `entries` (for an ordered
/// map in the order in which they were written).
pub struct Entries<'a, K, V> {
    iter: EntryIter<'a, K, V>,
}

enum EntryIter<'a, K, V> {
    /// The entries as they are stored.
    Stored(slice::Iter<'a, (K, V)>),
    /// The entries of these slots, in turn.
    Slots {
        slots: slice::Iter<'a, u16>,
        entries: &'a [(K, V)],
    },
}

impl<'a, K, V> Entries<'a, K, V> {
    #[inline]
    pub(crate) fn stored(entries: &'a [(K, V)]) -> Self {
        Entries {
            iter: EntryIter::Stored(entries.iter()),
        }
    }

    /// The entries in `slots`, in that order. A slot past the entries (only
    /// in a table that was not built by a macro) is passed over.
    #[inline]
    pub(crate) fn in_slots(slots: &'a [u16], entries: &'a [(K, V)]) -> Self {
        Entries {
            iter: EntryIter::Slots {
                slots: slots.iter(),
                entries,
            },
        }
    }
}

impl<'a, K, V> Clone for Entries<'a, K, V> {
    #[inline]
    fn clone(&self) -> Self {
        let iter = match &self.iter {
            EntryIter::Stored(iter) => EntryIter::Stored(iter.clone()),
            EntryIter::Slots { slots, entries } => EntryIter::Slots {
                slots: slots.clone(),
                entries,
            },
        };
        Entries { iter }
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
        let e = match &mut self.iter {
            EntryIter::Stored(iter) => iter.next()?,
            EntryIter::Slots { slots, entries } => {
                let entries: &'a [(K, V)] = entries;
                slots.find_map(|&s| entries.get(usize::from(s)))?
            }
        };
        Some((&e.0, &e.1))
    }

    #[inline]
    fn size_hint(&self) -> (usize, Option<usize>) {
        match &self.iter {
            EntryIter::Stored(iter) => iter.size_hint(),
            EntryIter::Slots { slots, .. } => slots.size_hint(),
        }
    }
}

impl<'a, K, V> DoubleEndedIterator for Entries<'a, K, V> {
    #[inline]
    fn next_back(&mut self) -> Option<(&'a K, &'a V)> {
        let e = match &mut self.iter {
            EntryIter::Stored(iter) => iter.next_back()?,
            EntryIter::Slots { slots, entries } => {
                let entries: &'a [(K, V)] = entries;
                slots.rev().find_map(|&s| entries.get(usize::from(s)))?
            }
        };
        Some((&e.0, &e.1))
    }
}

impl<'a, K, V> ExactSizeIterator for Entries<'a, K, V> {}

impl<'a, K, V> FusedIterator for Entries<'a, K, V> {}

macro_rules! projection_iter {
    ($(#[$doc:meta])* $name:ident, $item:ident, $field:tt) => {
        $(#[$doc])*
        pub struct $name<'a, K, V> {
            pub(crate) iter: Entries<'a, K, V>,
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
    /// Iterator over the keys of a [`Map`], [`FastMap`](crate::FastMap) or
    /// [`OrderedMap`](crate::OrderedMap), from their `keys`.
    Keys, K, 0
);
projection_iter!(
    /// Iterator over the values of a [`Map`], [`FastMap`](crate::FastMap) or
    /// [`OrderedMap`](crate::OrderedMap), from their `values`.
    Values, V, 1
);
