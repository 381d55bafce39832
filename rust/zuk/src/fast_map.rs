use core::any::Any;
use core::fmt;
use core::ops::Index;

use crate::fast_hash;
use crate::hash::ZukHash;
use crate::map::{Entries, KeyEq, Keys, Slice, Values};

/// An immutable map built at compile time by
/// [`zuk_fast_map!`](crate::zuk_fast_map), laid out for lookup speed.
///
/// The same API as [`Map`](crate::Map). A lookup hashes the key with a fast
/// multiply-fold hash, reads one pilot word and one tag byte, and compares
/// the one entry that the hash selects only if the tag matches; most misses
/// stop at the tag. The map is `Copy`: it is a few words that point into
/// static memory.
///
/// ```
/// static STATUS: zuk::FastMap<u16, &'static str> = zuk::zuk_fast_map! {
///     200u16 => "OK",
///     404u16 => "Not Found",
///     503u16 => "Service Unavailable",
/// };
///
/// assert_eq!(STATUS.get(&404), Some(&"Not Found"));
/// assert_eq!(STATUS.len(), 3);
/// ```
pub struct FastMap<K: 'static, V: 'static> {
    // The fields are public only so that the macro can build a map in a
    // `static` or `const` item; they hold the generator's layout.
    /// The hash seed that the table was laid out with.
    #[doc(hidden)]
    pub seed: u64,
    /// One pilot word per bucket.
    #[doc(hidden)]
    pub pilots: Slice<u64>,
    /// The tag byte of the key in each slot.
    #[doc(hidden)]
    pub tags: Slice<u8>,
    /// The entries in slot order.
    #[doc(hidden)]
    pub entries: Slice<(K, V)>,
}

impl<K: 'static, V: 'static> Clone for FastMap<K, V> {
    #[inline]
    fn clone(&self) -> Self {
        *self
    }
}

impl<K: 'static, V: 'static> Copy for FastMap<K, V> {}

impl<K: 'static, V: 'static> FastMap<K, V> {
    /// The number of entries.
    ///
    /// ```
    /// const DIGITS: zuk::FastMap<char, u8> = zuk::zuk_fast_map! { '0' => 0, '1' => 1, '2' => 2 };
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
    /// static NONE: zuk::FastMap<&'static str, u8> = zuk::zuk_fast_map! {};
    /// static ONE: zuk::FastMap<&'static str, u8> = zuk::zuk_fast_map! { "one" => 1 };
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
    /// Always inlined, hash included, like `Map::find`. Nothing here can
    /// panic, whatever the fields hold: an empty or inconsistent table only
    /// finds nothing.
    #[inline(always)]
    fn find<Q>(&self, key: &Q) -> Option<&(K, V)>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        let entries = self.entries.as_slice();
        let h = key.zuk_fast_hash(self.seed);
        let slot = fast_hash::locate(h, self.pilots.as_slice(), entries.len())?;
        // A missing key's tag matches with a chance of 1 in 256, so most
        // misses load neither the entry nor its key's bytes.
        if *self.tags.as_slice().get(slot)? != fast_hash::tag(h) {
            return None;
        }
        let entry = entries.get(slot)?;
        if key_matches(&entry.0, key) {
            Some(entry)
        } else {
            None
        }
    }

    /// The value for `key`.
    ///
    /// Text keys are found by any `&str`, byte-string keys by any `&[u8]`:
    ///
    /// ```
    /// static PORTS: zuk::FastMap<&'static str, u16> = zuk::zuk_fast_map! { "http" => 80, "https" => 443 };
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
    /// static UNITS: zuk::FastMap<&'static str, f64> = zuk::zuk_fast_map! { "km" => 1000.0, "mi" => 1609.344 };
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
    /// static OPS: zuk::FastMap<&'static [u8], u8> = zuk::zuk_fast_map! { b"+" => 1, b"<<" => 5 };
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
    /// static LIMITS: zuk::FastMap<u64, u32> = zuk::zuk_fast_map! { 1024u64 => 1, 4096u64 => 2 };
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
    /// static PRICES: zuk::FastMap<&'static str, u32> = zuk::zuk_fast_map! { "tea" => 3, "cake" => 4 };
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
    /// static FLAGS: zuk::FastMap<bool, &'static str> = zuk::zuk_fast_map! { true => "on", false => "off" };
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
    /// static WEIGHTS: zuk::FastMap<i8, u32> = zuk::zuk_fast_map! { -1i8 => 10, 0i8 => 20, 1i8 => 30 };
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

/// `key.key_eq(query)`, with text and byte-slice keys compared inline when
/// the query is text or bytes too: for those types both are the equality of
/// the bytes. The type tests are constants once inlined.
#[inline(always)]
fn key_matches<K, Q>(key: &K, query: &Q) -> bool
where
    K: 'static + KeyEq<Q>,
    Q: ?Sized + ZukHash,
{
    if let Some(q) = query.zuk_bytes() {
        let key: &dyn Any = key;
        if let Some(k) = key.downcast_ref::<&'static str>() {
            return bytes_eq(k.as_bytes(), q);
        }
        if let Some(k) = key.downcast_ref::<&'static [u8]>() {
            return bytes_eq(k, q);
        }
    }
    key.key_eq(query)
}

/// `a == b`, inline up to 16 bytes: a call to `bcmp` took a third of a
/// text lookup. The branches on the length repeat those of the hash, so they
/// are predicted as well as those.
#[inline(always)]
fn bytes_eq(a: &[u8], b: &[u8]) -> bool {
    let n = a.len();
    if n != b.len() {
        return false;
    }
    let word = |s: &[u8], i: usize| match s.get(i..i + 8) {
        Some(w) => u64::from_le_bytes([w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]]),
        None => 0,
    };
    let half = |s: &[u8], i: usize| match s.get(i..i + 4) {
        Some(w) => u32::from_le_bytes([w[0], w[1], w[2], w[3]]),
        None => 0,
    };
    if n > 16 {
        a == b
    } else if n >= 8 {
        (word(a, 0) ^ word(b, 0)) | (word(a, n - 8) ^ word(b, n - 8)) == 0
    } else if n >= 4 {
        (half(a, 0) ^ half(b, 0)) | (half(a, n - 4) ^ half(b, n - 4)) == 0
    } else {
        let byte = |s: &[u8], i: usize| s.get(i).copied();
        n == 0
            || (byte(a, 0) == byte(b, 0)
                && byte(a, n / 2) == byte(b, n / 2)
                && byte(a, n - 1) == byte(b, n - 1))
    }
}

impl<'q, K: 'static, V: 'static, Q> Index<&'q Q> for FastMap<K, V>
where
    Q: ?Sized + ZukHash,
    K: KeyEq<Q>,
{
    type Output = V;

    /// The value for `key`.
    ///
    /// ```
    /// static PORTS: zuk::FastMap<&'static str, u16> = zuk::zuk_fast_map! { "http" => 80, "https" => 443 };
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
            None => panic!("zuk::FastMap: no entry found for key"),
        }
    }
}

impl<'a, K: 'static, V: 'static> IntoIterator for &'a FastMap<K, V> {
    type Item = (&'a K, &'a V);
    type IntoIter = Entries<'a, K, V>;

    #[inline]
    fn into_iter(self) -> Entries<'a, K, V> {
        self.entries()
    }
}

impl<K: 'static + fmt::Debug, V: 'static + fmt::Debug> fmt::Debug for FastMap<K, V> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_map().entries(self.entries()).finish()
    }
}
