use core::fmt;
use core::hash::{Hash, Hasher};
use core::ops::Deref;

use crate::fast_hash;
use crate::map::KeyEq;

/// A text or byte key that equals every spelling of itself in another ASCII
/// case: the key type of the tables that a body opening with
/// `#![ignore_ascii_case]` builds.
///
/// The key is stored as written; a lookup with a `&str` (or, for byte keys,
/// a `&[u8]` or `&[u8; N]`) finds it whatever the ASCII case of either.
/// Only the letters `A` to `Z` and `a` to `z` are folded: every other byte,
/// from 0x80 up too, is compared exactly, so `"É"` and `"é"` stay different
/// keys. The tables hash queries folded the same way, so a lookup still costs
/// one probe.
///
/// ```
/// use zuk::IgnoreAsciiCase;
///
/// static TYPES: zuk::FastMap<IgnoreAsciiCase<&str>, &str> = zuk::zuk_fast_map! {
///     #![ignore_ascii_case]
///     "html" => "text/html",
///     "PNG" => "image/png",
/// };
///
/// assert_eq!(TYPES.get("HTML"), Some(&"text/html"));
/// assert_eq!(TYPES.get("png"), Some(&"image/png"));
/// // The key as written, through `Deref` or `.0`:
/// let key: &str = TYPES.get_key("Png").unwrap();
/// assert_eq!(key, "PNG");
/// assert_eq!(IgnoreAsciiCase("Png"), IgnoreAsciiCase("pNG"));
/// ```
#[derive(Clone, Copy, Default)]
pub struct IgnoreAsciiCase<K>(pub K);

/// The bytes of a key type that can ignore ASCII case.
#[doc(hidden)]
pub trait AsciiBytes {
    /// The bytes compared and hashed (folded).
    fn ascii_bytes(&self) -> &[u8];
}

impl<'a> AsciiBytes for &'a str {
    #[inline(always)]
    fn ascii_bytes(&self) -> &[u8] {
        self.as_bytes()
    }
}

impl<'a> AsciiBytes for &'a [u8] {
    #[inline(always)]
    fn ascii_bytes(&self) -> &[u8] {
        self
    }
}

impl<'a, const N: usize> AsciiBytes for &'a [u8; N] {
    #[inline(always)]
    fn ascii_bytes(&self) -> &[u8] {
        &self[..]
    }
}

impl<const N: usize> AsciiBytes for [u8; N] {
    #[inline(always)]
    fn ascii_bytes(&self) -> &[u8] {
        self
    }
}

impl<K> Deref for IgnoreAsciiCase<K> {
    type Target = K;

    #[inline]
    fn deref(&self) -> &K {
        &self.0
    }
}

impl<K: AsciiBytes> PartialEq for IgnoreAsciiCase<K> {
    #[inline]
    fn eq(&self, other: &Self) -> bool {
        fast_hash::eq_folded(self.0.ascii_bytes(), other.0.ascii_bytes())
    }
}

impl<K: AsciiBytes> Eq for IgnoreAsciiCase<K> {}

impl<K: AsciiBytes> Hash for IgnoreAsciiCase<K> {
    fn hash<H: Hasher>(&self, state: &mut H) {
        let bytes = self.0.ascii_bytes();
        state.write_usize(bytes.len());
        for b in bytes {
            state.write_u8(b.to_ascii_lowercase());
        }
    }
}

impl<K: fmt::Debug> fmt::Debug for IgnoreAsciiCase<K> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Debug::fmt(&self.0, f)
    }
}

impl<K: fmt::Display> fmt::Display for IgnoreAsciiCase<K> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Display::fmt(&self.0, f)
    }
}

// Queries of the forms that find the case-sensitive keys: text by `str`,
// bytes by `[u8]` and `[u8; N]`. Each hashes its query folded.
macro_rules! ignore_case_key_eq {
    ($([$($params:tt)*] $key:ty => $query:ty),* $(,)?) => {$(
        impl<$($params)*> KeyEq<$query> for IgnoreAsciiCase<$key> {
            #[inline(always)]
            fn key_eq(&self, query: &$query) -> bool {
                fast_hash::eq_folded(self.0.ascii_bytes(), query.ascii_query())
            }

            #[inline(always)]
            fn zuk_fast_find<'k, F>(query: &$query, seed: u64, probe: F) -> Option<usize>
            where
                F: FnOnce(u64) -> Option<(usize, &'k Self)>,
            {
                fast_hash::find_folded(query.ascii_query(), seed, |h| {
                    probe(h).map(|(i, k)| (i, k.0.ascii_bytes()))
                })
            }
        }
    )*};
}

/// A query's bytes.
trait AsciiQuery {
    fn ascii_query(&self) -> &[u8];
}

impl AsciiQuery for str {
    #[inline(always)]
    fn ascii_query(&self) -> &[u8] {
        self.as_bytes()
    }
}

impl AsciiQuery for [u8] {
    #[inline(always)]
    fn ascii_query(&self) -> &[u8] {
        self
    }
}

impl<const M: usize> AsciiQuery for [u8; M] {
    #[inline(always)]
    fn ascii_query(&self) -> &[u8] {
        self
    }
}

ignore_case_key_eq! {
    [] &'static str => str,
    [] &'static [u8] => [u8],
    [const M: usize] &'static [u8] => [u8; M],
    [const N: usize] &'static [u8; N] => [u8],
    [const N: usize, const M: usize] &'static [u8; N] => [u8; M],
    [const N: usize] [u8; N] => [u8],
    [const N: usize, const M: usize] [u8; N] => [u8; M],
}
