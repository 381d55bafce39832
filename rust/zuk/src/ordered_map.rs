use crate::fast_map::probe_slot;
use crate::hash::ZukHash;
use crate::map::{Entries, KeyEq, Keys, Slice, Values};

/// An immutable map built at compile time by
/// [`zuk_ordered_map!`](crate::zuk_ordered_map) that keeps its entries in
/// the order in which they were written.
///
/// Everything a [`FastMap`](crate::FastMap) offers, and the API of an
/// insertion-ordered map on top: iteration in source order, positions
/// ([`get_index`](Self::get_index), [`get_index_of`](Self::get_index_of),
/// [`get_full`](Self::get_full), `map[i]`), [`first`](Self::first) and
/// [`last`](Self::last). The table is the fast family's: up to 65,536
/// entries lie in slot order as in a `FastMap`, so a lookup costs what a
/// `FastMap`'s does, with two `u16` per entry for the source order and the
/// positions; larger tables keep their entries in source order and a `u32`
/// per slot naming the entry there, one load more per lookup. Either way 4
/// bytes a key more than a `FastMap`.
///
/// ```
/// static MENU: zuk::OrderedMap<&str, u32> = zuk::zuk_ordered_map! {
///     "open" => 1,
///     "save" => 2,
///     "quit" => 3,
/// };
///
/// assert_eq!(MENU.get("save"), Some(&2));
/// assert_eq!(MENU.get_index_of("quit"), Some(2));
/// assert_eq!(MENU.get_index(0), Some((&"open", &1)));
/// let items: Vec<&str> = MENU.keys().copied().collect();
/// assert_eq!(items, ["open", "save", "quit"]);
/// ```
pub struct OrderedMap<K: 'static, V: 'static> {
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
    // What a lookup reads comes first, together.
    /// Over 65,536 entries: the position of the entry in each slot; empty
    /// otherwise.
    #[doc(hidden)]
    pub indices: Slice<u32>,
    /// The entries, in slot order; in source order where there are
    /// `indices`.
    #[doc(hidden)]
    pub entries: Slice<(K, V)>,
    /// Up to 65,536 entries: the slot of each entry, in source order.
    #[doc(hidden)]
    pub order: Slice<u16>,
    /// Up to 65,536 entries: the position in source order of the entry in
    /// each slot.
    #[doc(hidden)]
    pub positions: Slice<u16>,
}

impl<K: 'static, V: 'static> OrderedMap<K, V> {
    /// Where in `entries` the entry for `key` lies: a [`FastMap`](crate::FastMap)
    /// lookup, and for a table with `indices` the index read beside the tag.
    /// Nothing here can panic, whatever the fields hold.
    #[inline(always)]
    fn find_at<Q>(&self, key: &Q) -> Option<usize>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        let entries = self.entries.as_slice();
        let (pilots, tags) = (self.pilots.as_slice(), self.tags.as_slice());
        let indices = self.indices.as_slice();
        K::zuk_fast_find(key, self.seed, |h| {
            let slot = probe_slot(h, pilots, tags, entries.len())?;
            // A constant test in a `static` table.
            let at = if indices.is_empty() {
                slot
            } else {
                *indices.get(slot)? as usize
            };
            Some((at, &entries.get(at)?.0))
        })
    }

    #[inline(always)]
    fn find<Q>(&self, key: &Q) -> Option<&(K, V)>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        let at = self.find_at(key)?;
        self.entries.as_slice().get(at)
    }

    /// The position in source order of the entry at `at` in `entries`.
    #[inline(always)]
    fn position(&self, at: usize) -> Option<usize> {
        if self.indices.as_slice().is_empty() {
            self.positions.as_slice().get(at).map(|&p| p as usize)
        } else {
            Some(at)
        }
    }

    /// The entry at `index` in source order.
    #[inline]
    fn nth(&self, index: usize) -> Option<&(K, V)> {
        let entries = self.entries.as_slice();
        if self.indices.as_slice().is_empty() {
            entries.get(*self.order.as_slice().get(index)? as usize)
        } else {
            entries.get(index)
        }
    }

    /// The entries in the order in which they were written.
    ///
    /// ```
    /// static PRICES: zuk::OrderedMap<&str, u32> = zuk::zuk_ordered_map! { "tea" => 3, "cake" => 4 };
    ///
    /// let all: Vec<(&str, u32)> = PRICES.entries().map(|(k, v)| (*k, *v)).collect();
    /// assert_eq!(all, [("tea", 3), ("cake", 4)]);
    /// assert_eq!(PRICES.entries().rev().next(), Some((&"cake", &4)));
    /// ```
    #[inline]
    pub fn entries(&self) -> Entries<'_, K, V> {
        let entries = self.entries.as_slice();
        if self.indices.as_slice().is_empty() {
            Entries::in_slots(self.order.as_slice(), entries)
        } else {
            Entries::stored(entries)
        }
    }

    /// The keys in the order in which they were written.
    ///
    /// ```
    /// static FLAGS: zuk::OrderedMap<char, &str> = zuk::zuk_ordered_map! { 'v' => "verbose", 'q' => "quiet" };
    ///
    /// let keys: String = FLAGS.keys().collect();
    /// assert_eq!(keys, "vq");
    /// ```
    #[inline]
    pub fn keys(&self) -> Keys<'_, K, V> {
        Keys {
            iter: self.entries(),
        }
    }

    /// The values in the order in which they were written.
    ///
    /// ```
    /// static STEPS: zuk::OrderedMap<u8, &str> = zuk::zuk_ordered_map! { 3u8 => "fetch", 1u8 => "build" };
    ///
    /// let values: Vec<&str> = STEPS.values().copied().collect();
    /// assert_eq!(values, ["fetch", "build"]);
    /// ```
    #[inline]
    pub fn values(&self) -> Values<'_, K, V> {
        Values {
            iter: self.entries(),
        }
    }

    /// The key and value of the entry at `index`, counting from 0 in the
    /// order in which they were written.
    ///
    /// ```
    /// static LEVELS: zuk::OrderedMap<&str, u8> = zuk::zuk_ordered_map! { "low" => 1, "high" => 9 };
    ///
    /// assert_eq!(LEVELS.get_index(1), Some((&"high", &9)));
    /// assert_eq!(LEVELS.get_index(2), None);
    /// ```
    #[inline]
    pub fn get_index(&self, index: usize) -> Option<(&K, &V)> {
        self.nth(index).map(|e| (&e.0, &e.1))
    }

    /// The index of the entry for `key`.
    ///
    /// ```
    /// static LEVELS: zuk::OrderedMap<&str, u8> = zuk::zuk_ordered_map! { "low" => 1, "high" => 9 };
    ///
    /// assert_eq!(LEVELS.get_index_of("high"), Some(1));
    /// assert_eq!(LEVELS.get_index_of("mid"), None);
    /// ```
    #[inline(always)]
    pub fn get_index_of<Q>(&self, key: &Q) -> Option<usize>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        self.position(self.find_at(key)?)
    }

    /// The index, stored key and value of the entry for `key`.
    ///
    /// ```
    /// static LEVELS: zuk::OrderedMap<&str, u8> = zuk::zuk_ordered_map! { "low" => 1, "high" => 9 };
    ///
    /// assert_eq!(LEVELS.get_full("high"), Some((1, &"high", &9)));
    /// ```
    #[inline(always)]
    pub fn get_full<Q>(&self, key: &Q) -> Option<(usize, &K, &V)>
    where
        Q: ?Sized + ZukHash,
        K: KeyEq<Q>,
    {
        let at = self.find_at(key)?;
        let (k, v) = self.entries.as_slice().get(at)?;
        Some((self.position(at)?, k, v))
    }

    /// The first entry written.
    ///
    /// ```
    /// static STAGES: zuk::OrderedMap<&str, u8> = zuk::zuk_ordered_map! { "lex" => 1, "parse" => 2, "emit" => 3 };
    ///
    /// assert_eq!(STAGES.first(), Some((&"lex", &1)));
    /// assert_eq!(STAGES.last(), Some((&"emit", &3)));
    /// ```
    #[inline]
    pub fn first(&self) -> Option<(&K, &V)> {
        self.get_index(0)
    }

    /// The last entry written.
    ///
    /// ```
    /// static NONE: zuk::OrderedMap<&str, u8> = zuk::zuk_ordered_map! {};
    ///
    /// assert_eq!(NONE.last(), None);
    /// ```
    #[inline]
    pub fn last(&self) -> Option<(&K, &V)> {
        self.get_index(self.len().checked_sub(1)?)
    }
}

impl<K: 'static, V: 'static> core::ops::Index<usize> for OrderedMap<K, V> {
    type Output = V;

    /// The value of the entry at `index`.
    ///
    /// ```
    /// static LEVELS: zuk::OrderedMap<&str, u8> = zuk::zuk_ordered_map! { "low" => 1, "high" => 9 };
    ///
    /// assert_eq!(LEVELS[0], 1);
    /// assert_eq!(LEVELS["high"], 9);
    /// ```
    ///
    /// # Panics
    ///
    /// If `index` is not below [`len`](Self::len).
    #[inline]
    fn index(&self, index: usize) -> &V {
        match self.nth(index) {
            Some(e) => &e.1,
            None => panic!("zuk::OrderedMap: index out of bounds"),
        }
    }
}

map_api!(OrderedMap, "zuk_ordered_map");
