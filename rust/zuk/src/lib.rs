//! Compile-time perfect-hash maps and sets.
//!
//! [`zuk_map!`] and [`zuk_set!`] take constant keys, find a minimal perfect
//! hash for them while the crate compiles, and expand to a [`Map`] or [`Set`]
//! value that lives in static memory. A lookup hashes the key once and
//! compares it with the one entry in the slot that the hash selects. Nothing
//! is allocated at run time.
//!
//! ```
//! static COLORS: zuk::Map<&'static str, u32> = zuk::zuk_map! {
//!     "red" => 0xff0000,
//!     "green" => 0x00ff00,
//!     "blue" => 0x0000ff,
//! };
//!
//! static KEYWORDS: zuk::Set<&'static str> = zuk::zuk_set! { "fn", "let", "match" };
//!
//! assert_eq!(COLORS.get("green"), Some(&0x00ff00));
//! assert_eq!(COLORS["blue"], 0x0000ff);
//! assert!(!COLORS.contains_key("cyan"));
//! assert!(KEYWORDS.contains("let"));
//! ```
//!
//! The expansion names this crate as `zuk`, so it must be reachable under
//! that name where the macro is invoked.
//!
//! # Keys
//!
//! Keys are literals: strings, byte strings, arrays of byte literals such as
//! `[0x61, 98u8]`, characters, booleans, and integers with an explicit width
//! suffix (`7u16`, `-1i64`, `b'a'`), optionally negated. All keys of one map
//! share one Rust type, which is the type of the key expressions as written:
//!
//! | keys written as | key type | look up with |
//! |---|---|---|
//! | `"text"` | `&'static str` | `&str` |
//! | `b"ab"` | `&'static [u8; 2]` | `b"ab"`, `&[u8; 2]` or `&[u8]` |
//! | `[97, 98]` | `[u8; 2]` | `b"ab"`, `&[u8; 2]` or `&[u8]` |
//! | `'c'` | `char` | `&char` |
//! | `1u32`, `-1i8`, `b'a'` | `u32`, `i8`, `u8` | `&u32`, `&i8`, `&u8` |
//! | `true` | `bool` | `&bool` |
//!
//! Byte strings of different lengths have different types; to mix them in one
//! map, give the map the key type `&'static [u8]` and look up with `&[u8]` or
//! a byte-string literal.
//!
//! # Borrowed lookups
//!
//! Lookups are generic over the query type `Q` with the bound
//! `K: KeyEq<Q>` rather than `K: Borrow<Q>`. `Borrow` cannot express that
//! a `&'static [u8; 2]` key may be found by a `&[u8]` query, and the standard
//! library cannot gain such an impl from here. [`KeyEq`] compares a stored key
//! with a query directly; it holds for every type and itself, for `&T` keys
//! with `T` queries, and between byte arrays, byte strings and byte slices.
//! Because key encodings carry no type or length tag (see [`ZukHash`]), a
//! query and a key that compare equal always hash alike.
#![no_std]
#![forbid(unsafe_code)]
#![warn(missing_docs)]

#[doc(hidden)]
pub mod fast_hash;
mod hash;
mod map;
mod set;

pub use crate::hash::{displace, hash, Hasher, Hashes, ZukHash};
pub use crate::map::{Entries, KeyEq, Keys, Map, Slice, Values};
pub use crate::set::{Iter, Set};

pub use zuk_macros::expr_shim_zuk_map as zuk_map;
pub use zuk_macros::expr_shim_zuk_set as zuk_set;

#[doc(hidden)]
pub use zuk_macros::{_expr_shim_zuk_map, _expr_shim_zuk_set};
