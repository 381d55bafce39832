use core::any::Any;

use crate::fast_hash;
use crate::hash::ZukHash;
use crate::map::{KeyEq, Slice};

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

impl<K: 'static, V: 'static> FastMap<K, V> {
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
        let (pilots, tags) = (self.pilots.as_slice(), self.tags.as_slice());
        let slot = K::zuk_fast_find(key, self.seed, |h| {
            let slot = probe_slot(h, pilots, tags, entries.len())?;
            Some((slot, &entries.get(slot)?.0))
        })?;
        entries.get(slot)
    }
}

/// The slot that a key with hash `h` can lie in, in a fast table of `n`
/// entries, if the tag there matches: the lookup of [`FastMap`] and
/// [`OrderedMap`](crate::OrderedMap) up to the entry.
#[inline(always)]
pub(crate) fn probe_slot(h: u64, pilots: &[u64], tags: &[u8], n: usize) -> Option<usize> {
    let slot = fast_hash::locate(h, pilots, n)?;
    // A missing key's tag matches with a chance of 1 in 256, so most
    // misses load neither the entry nor its key's bytes.
    if *tags.get(slot)? != fast_hash::tag(h) {
        return None;
    }
    Some(slot)
}

/// `key.key_eq(query)`, with text and byte-slice keys compared inline when
/// the query is text or bytes too: for those types both are the equality of
/// the bytes. The type tests are constants once inlined.
#[inline(always)]
pub(crate) fn key_matches<K, Q>(key: &K, query: &Q) -> bool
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

map_api!(FastMap, "zuk_fast_map");
table_order_iter!(FastMap, "zuk_fast_map");
