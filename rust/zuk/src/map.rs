use core::fmt;
use core::iter::FusedIterator;
use core::ops::{Deref, Index};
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
/// The impls here all compare values with identical encodings.
pub trait KeyEq<Q: ?Sized> {
    /// Whether the stored key `self` equals `query`.
    fn key_eq(&self, query: &Q) -> bool;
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

impl<K: 'static, V: 'static> Clone for Map<K, V> {
    #[inline]
    fn clone(&self) -> Self {
        *self
    }
}

impl<K: 'static, V: 'static> Copy for Map<K, V> {}

impl<K: 'static, V: 'static> Map<K, V> {
    /// The number of entries.
    ///
    /// ```
    /// const DIGITS: zuk::Map<char, u8> = zuk::zuk_map! { '0' => 0, '1' => 1, '2' => 2 };
    /// const N: usize = DIGITS.len();
    ///
    /// assert_eq!(N, 3);
    /// ```
    #[inline]
    pub const fn len(&self) -> usize {
        self.entries.as_slice().len()
    }

    /// Whether the map has no entries.
    ///
    /// ```
    /// static NONE: zuk::Map<&'static str, u8> = zuk::zuk_map! {};
    /// static ONE: zuk::Map<&'static str, u8> = zuk::zuk_map! { "one" => 1 };
    ///
    /// assert!(NONE.is_empty());
    /// assert!(!ONE.is_empty());
    /// ```
    #[inline]
    pub const fn is_empty(&self) -> bool {
        self.len() == 0
    }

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

    /// The value for `key`.
    ///
    /// Text keys are found by any `&str`, byte-string keys by any `&[u8]`:
    ///
    /// ```
    /// static PORTS: zuk::Map<&'static str, u16> = zuk::zuk_map! { "http" => 80, "https" => 443 };
    ///
    /// let scheme = String::from("https");
    /// assert_eq!(PORTS.get(scheme.as_str()), Some(&443));
    /// assert_eq!(PORTS.get("gopher"), None);
    /// ```
    #[inline(always)]
    pub fn get<Q>(&self, key: &Q) -> Option<&V>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        self.find(key).map(|e| &e.1)
    }

    /// The stored key equal to `key`: a `&'static str` for a borrowed
    /// `&str`, for instance.
    ///
    /// ```
    /// static UNITS: zuk::Map<&'static str, f64> = zuk::zuk_map! { "km" => 1000.0, "mi" => 1609.344 };
    ///
    /// let input = String::from("km");
    /// let unit: &'static str = UNITS.get_key(input.as_str()).copied().unwrap();
    /// drop(input);
    /// assert_eq!(unit, "km");
    /// ```
    #[inline(always)]
    pub fn get_key<Q>(&self, key: &Q) -> Option<&K>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        self.find(key).map(|e| &e.0)
    }

    /// The stored key and value for `key`.
    ///
    /// ```
    /// static OPS: zuk::Map<&'static [u8], u8> = zuk::zuk_map! { b"+" => 1, b"<<" => 5 };
    ///
    /// assert_eq!(OPS.get_entry(&b"<<"[..]), Some((&&b"<<"[..], &5)));
    /// assert_eq!(OPS.get_entry(b"-"), None);
    /// ```
    #[inline(always)]
    pub fn get_entry<Q>(&self, key: &Q) -> Option<(&K, &V)>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        self.find(key).map(|e| (&e.0, &e.1))
    }

    /// Whether the map has `key`.
    ///
    /// ```
    /// static LIMITS: zuk::Map<u64, u32> = zuk::zuk_map! { 1024u64 => 1, 4096u64 => 2 };
    ///
    /// assert!(LIMITS.contains_key(&4096));
    /// assert!(!LIMITS.contains_key(&2048));
    /// ```
    #[inline(always)]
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
    ///
    /// ```
    /// static PRICES: zuk::Map<&'static str, u32> = zuk::zuk_map! { "tea" => 3, "cake" => 4 };
    ///
    /// let mut all: Vec<(&str, u32)> = PRICES.entries().map(|(k, v)| (*k, *v)).collect();
    /// all.sort();
    /// assert_eq!(all, [("cake", 4), ("tea", 3)]);
    /// assert_eq!(PRICES.entries().len(), 2);
    /// ```
    #[inline]
    pub fn entries(&self) -> Entries<'_, K, V> {
        Entries {
            iter: self.entries.as_slice().iter(),
        }
    }

    /// The keys in table order.
    ///
    /// ```
    /// static FLAGS: zuk::Map<bool, &'static str> = zuk::zuk_map! { true => "on", false => "off" };
    ///
    /// let mut keys: Vec<bool> = FLAGS.keys().copied().collect();
    /// keys.sort();
    /// assert_eq!(keys, [false, true]);
    /// ```
    #[inline]
    pub fn keys(&self) -> Keys<'_, K, V> {
        Keys {
            iter: self.entries(),
        }
    }

    /// The values in table order.
    ///
    /// ```
    /// static WEIGHTS: zuk::Map<i8, u32> = zuk::zuk_map! { -1i8 => 10, 0i8 => 20, 1i8 => 30 };
    ///
    /// assert_eq!(WEIGHTS.values().sum::<u32>(), 60);
    /// ```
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

    /// The value for `key`.
    ///
    /// ```
    /// static PORTS: zuk::Map<&'static str, u16> = zuk::zuk_map! { "http" => 80, "https" => 443 };
    ///
    /// assert_eq!(PORTS["http"], 80);
    /// ```
    ///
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

/// Iterator over the entries of a [`Map`] or [`FastMap`](crate::FastMap),
/// from [`Map::entries`] or [`FastMap::entries`](crate::FastMap::entries).
pub struct Entries<'a, K, V> {
    pub(crate) iter: slice::Iter<'a, (K, V)>,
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
    /// Iterator over the keys of a [`Map`] or [`FastMap`](crate::FastMap),
    /// from [`Map::keys`] or [`FastMap::keys`](crate::FastMap::keys).
    Keys, K, 0
);
projection_iter!(
    /// Iterator over the values of a [`Map`] or [`FastMap`](crate::FastMap),
    /// from [`Map::values`] or [`FastMap::values`](crate::FastMap::values).
    Values, V, 1
);
