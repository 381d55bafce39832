//! The lookup API that the tables of both families share, written once.
//!
//! A family's map type defines its layout and an always-inlined
//! `fn find(&self, key: &Q) -> Option<&(K, V)>` and `fn entries(&self)`;
//! `map_api!` gives it the rest, with examples that name the type and its
//! macro. `set_api!` does the same for a set over such a map, given its
//! `fn iter(&self)`. `table_order_iter!` and `table_order_set_iter!` are those
//! iterators for tables whose entries lie in slot order.

macro_rules! map_api {
    ($Map:ident, $macro:literal) => {
        impl<K: 'static, V: 'static> Clone for $Map<K, V> {
            #[inline]
            fn clone(&self) -> Self {
                *self
            }
        }

        impl<K: 'static, V: 'static> Copy for $Map<K, V> {}

        impl<K: 'static, V: 'static> $Map<K, V> {
            /// The number of entries.
            ///
            /// ```
            #[doc = concat!("const DIGITS: zuk::", stringify!($Map), "<char, u8> = zuk::", $macro, "! { '0' => 0, '1' => 1, '2' => 2 };")]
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
            #[doc = concat!("static NONE: zuk::", stringify!($Map), "<&'static str, u8> = zuk::", $macro, "! {};")]
            #[doc = concat!("static ONE: zuk::", stringify!($Map), "<&'static str, u8> = zuk::", $macro, "! { \"one\" => 1 };")]
            ///
            /// assert!(NONE.is_empty());
            /// assert!(!ONE.is_empty());
            /// ```
            #[inline]
            pub const fn is_empty(&self) -> bool {
                self.len() == 0
            }

            /// The value for `key`.
            ///
            /// Text keys are found by any `&str`, byte-string keys by any `&[u8]`:
            ///
            /// ```
            #[doc = concat!("static PORTS: zuk::", stringify!($Map), "<&'static str, u16> = zuk::", $macro, "! { \"http\" => 80, \"https\" => 443 };")]
            ///
            /// let scheme = String::from("https");
            /// assert_eq!(PORTS.get(scheme.as_str()), Some(&443));
            /// assert_eq!(PORTS.get("gopher"), None);
            /// ```
            #[inline(always)]
            pub fn get<Q>(&self, key: &Q) -> Option<&V>
            where
                Q: ?Sized + $crate::ZukHash,
                K: $crate::KeyEq<Q>,
            {
                self.find(key).map(|e| &e.1)
            }

            /// The stored key equal to `key`: a `&'static str` for a borrowed
            /// `&str`, for instance.
            ///
            /// ```
            #[doc = concat!("static UNITS: zuk::", stringify!($Map), "<&'static str, f64> = zuk::", $macro, "! { \"km\" => 1000.0, \"mi\" => 1609.344 };")]
            ///
            /// let input = String::from("km");
            /// let unit: &'static str = UNITS.get_key(input.as_str()).copied().unwrap();
            /// drop(input);
            /// assert_eq!(unit, "km");
            /// ```
            #[inline(always)]
            pub fn get_key<Q>(&self, key: &Q) -> Option<&K>
            where
                Q: ?Sized + $crate::ZukHash,
                K: $crate::KeyEq<Q>,
            {
                self.find(key).map(|e| &e.0)
            }

            /// The stored key and value for `key`.
            ///
            /// ```
            #[doc = concat!("static OPS: zuk::", stringify!($Map), "<&'static [u8], u8> = zuk::", $macro, "! { b\"+\" => 1, b\"<<\" => 5 };")]
            ///
            /// assert_eq!(OPS.get_entry(&b"<<"[..]), Some((&&b"<<"[..], &5)));
            /// assert_eq!(OPS.get_entry(b"-"), None);
            /// ```
            #[inline(always)]
            pub fn get_entry<Q>(&self, key: &Q) -> Option<(&K, &V)>
            where
                Q: ?Sized + $crate::ZukHash,
                K: $crate::KeyEq<Q>,
            {
                self.find(key).map(|e| (&e.0, &e.1))
            }

            /// Whether the map has `key`.
            ///
            /// ```
            #[doc = concat!("static LIMITS: zuk::", stringify!($Map), "<u64, u32> = zuk::", $macro, "! { 1024u64 => 1, 4096u64 => 2 };")]
            ///
            /// assert!(LIMITS.contains_key(&4096));
            /// assert!(!LIMITS.contains_key(&2048));
            /// ```
            #[inline(always)]
            #[must_use]
            pub fn contains_key<Q>(&self, key: &Q) -> bool
            where
                Q: ?Sized + $crate::ZukHash,
                K: $crate::KeyEq<Q>,
            {
                self.find(key).is_some()
            }
        }

        impl<'q, K: 'static, V: 'static, Q> core::ops::Index<&'q Q> for $Map<K, V>
        where
            Q: ?Sized + $crate::ZukHash,
            K: $crate::KeyEq<Q>,
        {
            type Output = V;

            /// The value for `key`.
            ///
            /// ```
            #[doc = concat!("static PORTS: zuk::", stringify!($Map), "<&'static str, u16> = zuk::", $macro, "! { \"http\" => 80, \"https\" => 443 };")]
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
                    None => panic!(concat!("zuk::", stringify!($Map), ": no entry found for key")),
                }
            }
        }

        impl<'a, K: 'static, V: 'static> IntoIterator for &'a $Map<K, V> {
            type Item = (&'a K, &'a V);
            type IntoIter = $crate::Entries<'a, K, V>;

            #[inline]
            fn into_iter(self) -> $crate::Entries<'a, K, V> {
                self.entries()
            }
        }

        impl<K: 'static + core::fmt::Debug, V: 'static + core::fmt::Debug> core::fmt::Debug for $Map<K, V> {
            fn fmt(&self, f: &mut core::fmt::Formatter<'_>) -> core::fmt::Result {
                f.debug_map().entries(self.entries()).finish()
            }
        }
    };
}

macro_rules! set_api {
    ($Set:ident, $macro:literal) => {
        impl<T: 'static> Clone for $Set<T> {
            #[inline]
            fn clone(&self) -> Self {
                *self
            }
        }

        impl<T: 'static> Copy for $Set<T> {}

        impl<T: 'static> $Set<T> {
            /// The number of elements.
            ///
            /// ```
            #[doc = concat!("const PRIMES: zuk::", stringify!($Set), "<u8> = zuk::", $macro, "! { 2u8, 3u8, 5u8, 7u8 };")]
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
            #[doc = concat!("static NONE: zuk::", stringify!($Set), "<u32> = zuk::", $macro, "! {};")]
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
            #[doc = concat!("static STOP: zuk::", stringify!($Set), "<&'static str> = zuk::", $macro, "! { \"a\", \"an\", \"the\" };")]
            ///
            /// let words: Vec<&str> = "the map of an island".split(' ').filter(|w| !STOP.contains(*w)).collect();
            /// assert_eq!(words, ["map", "of", "island"]);
            /// ```
            #[inline(always)]
            #[must_use]
            pub fn contains<Q>(&self, value: &Q) -> bool
            where
                Q: ?Sized + $crate::ZukHash,
                T: $crate::KeyEq<Q>,
            {
                self.map.contains_key(value)
            }

            /// The stored element equal to `value`.
            ///
            /// ```
            #[doc = concat!("static TAGS: zuk::", stringify!($Set), "<&'static [u8]> = zuk::", $macro, "! { b\"div\", b\"span\" };")]
            ///
            /// let input: Vec<u8> = b"span".to_vec();
            /// let tag: &'static [u8] = TAGS.get_key(&input[..]).copied().unwrap();
            /// assert_eq!(tag, b"span");
            /// ```
            #[inline(always)]
            pub fn get_key<Q>(&self, value: &Q) -> Option<&T>
            where
                Q: ?Sized + $crate::ZukHash,
                T: $crate::KeyEq<Q>,
            {
                self.map.get_key(value)
            }
        }

        impl<'a, T: 'static> IntoIterator for &'a $Set<T> {
            type Item = &'a T;
            type IntoIter = $crate::Iter<'a, T>;

            #[inline]
            fn into_iter(self) -> $crate::Iter<'a, T> {
                self.iter()
            }
        }

        impl<T: 'static + core::fmt::Debug> core::fmt::Debug for $Set<T> {
            fn fmt(&self, f: &mut core::fmt::Formatter<'_>) -> core::fmt::Result {
                f.debug_set().entries(self.iter()).finish()
            }
        }
    };
}

/// `entries`, `keys` and `values` of a map whose entries lie in table order.
macro_rules! table_order_iter {
    ($Map:ident, $macro:literal) => {
        impl<K: 'static, V: 'static> $Map<K, V> {
            /// The entries in table order (not the order in which they were
            /// written).
            ///
            /// ```
            #[doc = concat!("static PRICES: zuk::", stringify!($Map), "<&'static str, u32> = zuk::", $macro, "! { \"tea\" => 3, \"cake\" => 4 };")]
            ///
            /// let mut all: Vec<(&str, u32)> = PRICES.entries().map(|(k, v)| (*k, *v)).collect();
            /// all.sort();
            /// assert_eq!(all, [("cake", 4), ("tea", 3)]);
            /// assert_eq!(PRICES.entries().len(), 2);
            /// ```
            #[inline]
            pub fn entries(&self) -> $crate::Entries<'_, K, V> {
                $crate::Entries::stored(self.entries.as_slice())
            }

            /// The keys in table order.
            ///
            /// ```
            #[doc = concat!("static FLAGS: zuk::", stringify!($Map), "<bool, &'static str> = zuk::", $macro, "! { true => \"on\", false => \"off\" };")]
            ///
            /// let mut keys: Vec<bool> = FLAGS.keys().copied().collect();
            /// keys.sort();
            /// assert_eq!(keys, [false, true]);
            /// ```
            #[inline]
            pub fn keys(&self) -> $crate::Keys<'_, K, V> {
                $crate::Keys {
                    iter: self.entries(),
                }
            }

            /// The values in table order.
            ///
            /// ```
            #[doc = concat!("static WEIGHTS: zuk::", stringify!($Map), "<i8, u32> = zuk::", $macro, "! { -1i8 => 10, 0i8 => 20, 1i8 => 30 };")]
            ///
            /// assert_eq!(WEIGHTS.values().sum::<u32>(), 60);
            /// ```
            #[inline]
            pub fn values(&self) -> $crate::Values<'_, K, V> {
                $crate::Values {
                    iter: self.entries(),
                }
            }
        }
    };
}

/// `iter` of a set over such a map.
macro_rules! table_order_set_iter {
    ($Set:ident, $macro:literal) => {
        impl<T: 'static> $Set<T> {
            /// The elements in table order.
            ///
            /// ```
            #[doc = concat!("static DAYS: zuk::", stringify!($Set), "<&'static str> = zuk::", $macro, "! { \"sat\", \"sun\" };")]
            ///
            /// let mut days: Vec<&str> = DAYS.iter().copied().collect();
            /// days.sort();
            /// assert_eq!(days, ["sat", "sun"]);
            /// ```
            #[inline]
            pub fn iter(&self) -> $crate::Iter<'_, T> {
                $crate::Iter {
                    iter: self.map.keys(),
                }
            }
        }
    };
}
