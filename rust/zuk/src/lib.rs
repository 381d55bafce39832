// Nine lines in ten are documentation: the crate page and the pages of the
// macros, which are documented where this crate re-exports them.
//! Compile-time perfect-hash maps and sets.
//!
//! [`zuk_map!`] and [`zuk_set!`] take constant keys, find a minimal perfect
//! hash for them while the crate compiles, and expand to a [`Map`] or [`Set`]
//! value that lives in static memory. A lookup hashes the key once and
//! compares it with the one entry in the slot that the hash selects. Nothing
//! is allocated at run time, and the crate is `no_std`.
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
//! # Two families of tables
//!
//! [`zuk_fast_map!`] and [`zuk_fast_set!`] take the same bodies and give the
//! same API in a [`FastMap`] or [`FastSet`], laid out for lookup speed: a
//! fast multiply-fold hash where [`Map`] uses SipHash-1-3, and a tag byte per
//! slot that turns most misses away before the entry is read.
//!
//! - Pick the fast family for speed. It is the faster one on every key kind
//!   and size we measure: its lookups take 0.1x to 0.5x the time of a
//!   [`Map`]'s.
//! - Pick [`zuk_map!`] when the table itself must stay put: its form (hash
//!   key, displacements, SipHash-1-3 over the key encodings) is fixed, so a
//!   table written out once, by a code generator or by hand, keeps working
//!   with every version of this crate, and its iteration order never
//!   changes. The fast family's hash and layout may still improve between
//!   versions: a macro-built table is rebuilt by every compilation, but its
//!   table order can differ from one version to the next.
//!
//! ```
//! static COLORS: zuk::FastMap<&'static str, u32> = zuk::zuk_fast_map! {
//!     "red" => 0xff0000,
//!     "green" => 0x00ff00,
//!     "blue" => 0x0000ff,
//! };
//!
//! assert_eq!(COLORS.get("green"), Some(&0x00ff00));
//! assert!(!COLORS.contains_key("cyan"));
//! ```
//!
//! # Ordered tables and keys that ignore ASCII case
//!
//! [`zuk_ordered_map!`] and [`zuk_ordered_set!`] build the fast family's
//! table in an [`OrderedMap`] or [`OrderedSet`], which iterates in the order
//! the body was written and has positions (`get_index`, `get_index_of`,
//! `first`, `last`). A fast or ordered body that opens with
//! `#![ignore_ascii_case]` makes a table of text or byte keys, of type
//! [`IgnoreAsciiCase<K>`](IgnoreAsciiCase), that a query finds in any ASCII
//! case:
//!
//! ```
//! use zuk::{IgnoreAsciiCase, OrderedMap};
//!
//! static HEADERS: OrderedMap<IgnoreAsciiCase<&'static str>, u8> = zuk::zuk_ordered_map! {
//!     #![ignore_ascii_case]
//!     "Host" => 1,
//!     "Content-Type" => 2,
//! };
//!
//! assert_eq!(HEADERS.get("content-type"), Some(&2));
//! assert_eq!(HEADERS.get_index_of("HOST"), Some(0));
//! assert_eq!(HEADERS.keys().map(|k| k.0).collect::<Vec<_>>(), ["Host", "Content-Type"]);
//! ```
//!
//! # The macros
//!
//! The pages of [`zuk_map!`] and [`zuk_set!`] describe what a body may hold
//! (for every family):
//! the syntax, the key forms with the key type and lookup types of each, what
//! a value may be, and every error with its cause. In short:
//!
//! - Keys are literals: strings, byte strings, byte arrays such as
//!   `[0x61, 98u8]`, characters, booleans, and integers with a width suffix
//!   (`7u16`, `-1i64`, `b'a'`). All keys of one table share one type, the
//!   type of the key expressions as written. Byte strings of different
//!   lengths need the key type `&'static [u8]`.
//! - Values must be constant, also in a `let`: the table is a `'static`
//!   array, so rustc has to make it a constant
//!   ([Values](crate::zuk_map#values) shows what to write otherwise).
//!
//! # The crate's name
//!
//! The expansion names this crate as `zuk` (`zuk::Map { .. }`), so it must
//! be reachable under that name where the macro is invoked; otherwise rustc
//! reports "cannot find module or crate `zuk` in this scope" (E0433;
//! "failed to resolve: use of undeclared crate or module `zuk`" in older
//! versions such as 1.63).
//! Depend on it as `zuk`; under another name (`tables = { package = "zuk",
//! ... }`), bring it in as `zuk` with `extern crate tables as zuk;` at the
//! crate root, or with `use tables as zuk;` in each module that invokes the
//! macros.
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
//!
//! A query of another type is a compile error: look up a `&'static str` key
//! with `name.as_str()` rather than `&name` for a `String`, and convert an
//! integer to the key's width first.
//!
//! # Requirements
//!
//! The crates build with Rust 1.63 and newer. The macro's core is C++20,
//! compiled once by the build script of `zuk_core` with `$CXX` (or `c++`),
//! so building needs a C++20 compiler such as g++ 12 or clang 14.
#![no_std]
#![forbid(unsafe_code)]
#![warn(missing_docs)]

#[macro_use]
mod table;

#[doc(hidden)]
pub mod fast_hash;
mod fast_map;
mod fast_set;
mod hash;
mod ignore_case;
mod map;
mod ordered_map;
mod ordered_set;
mod set;

pub use crate::fast_map::FastMap;
pub use crate::fast_set::FastSet;
pub use crate::hash::ZukHash;
pub use crate::ignore_case::IgnoreAsciiCase;
pub use crate::ordered_map::OrderedMap;
pub use crate::ordered_set::OrderedSet;
// What the emitted tables and the tests need at the crate root, but a user
// never calls.
#[doc(hidden)]
pub use crate::hash::{displace, hash, Hasher, Hashes};
pub use crate::map::{Entries, KeyEq, Keys, Map, Slice, Values};
pub use crate::set::{Iter, Set};

// The macros are documented here, on their re-exports; the macro crate hides
// its registrations from its own documentation.

/// Builds a [`Map`] at compile time.
///
/// ```
/// static ENTITIES: zuk::Map<&str, char> = zuk::zuk_map! {
///     "amp" => '&',
///     "lt" => '<',
///     "gt" => '>',
///     "copy" => '©',
/// };
///
/// assert_eq!(ENTITIES.get("lt"), Some(&'<'));
/// assert_eq!(ENTITIES["copy"], '©');
/// assert_eq!(ENTITIES.get("nbsp"), None);
/// ```
///
/// While the crate compiles, the macro evaluates the keys, finds a minimal
/// perfect hash for them and expands to a constant expression of type
/// `zuk::Map<K, V>`, whose table lies in static memory. It can initialise a
/// `static` or `const` item or stand wherever an expression can; see
/// [Values](#values) for what that asks of the values.
///
/// # Syntax
///
/// ```text
/// zuk_map! { KEY => VALUE, KEY => VALUE, ... }
/// ```
///
/// Entries are separated by commas and may end with one. An empty body is an
/// empty map, whose key and value types must then be written out. Any
/// delimiters will do: `zuk_map!(...)` and `zuk_map![...]` are the same macro.
/// Each `KEY` is one of the literals below; each `VALUE` is an expression of
/// the value type, copied into the table as written.
///
/// Comment entries with `//`. A `///` doc comment documents nothing there:
/// rustc warns about it ("unused doc comment"), as on any expression.
///
#[doc = include_str!("../doc/keys.md")]
///
/// # Values
///
/// The macro does not look at the values: each is copied into the table as
/// written, and rustc checks and evaluates it there. The table is a borrowed
/// `'static` array, so every value must be a constant:
///
/// - In a `static` or `const` item, any constant expression will do, calls of
///   `const fn`s included. (Older rustc, 1.63 among them, refuses a value
///   whose type has a destructor there, such as `String::new()`: E0493.)
/// - Anywhere else, a `let` included, rustc must promote the table to a
///   constant by itself, and it promotes only simple constant expressions:
///   literals, `const` items, arithmetic on them, and tuples, arrays, struct,
///   enum and tuple-struct literals of these. A local variable or a function
///   call (even of a `const fn`) is not promoted.
///
/// Such a value makes rustc report the array that the table borrows:
///
/// ```compile_fail,E0716
/// let base = 10;
/// let m = zuk::zuk_map! { "a" => base, "b" => base + 1 };
/// assert_eq!(m["b"], 11);
/// ```
///
/// ```text
/// error[E0716]: temporary value dropped while borrowed
///   |
/// 3 |     let m = zuk::zuk_map! { "a" => base, "b" => base + 1 };
///   |             ^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^
///   |             |
///   |             creates a temporary value which is freed while still in use
///   |             this usage requires that borrow lasts for `'static`
/// ```
///
/// What to write instead: a value that is constant can be made a `const`
/// (in a function too), and a `static` or `const` item takes any constant
/// expression:
///
/// ```
/// const BASE: i32 = 10;
/// const fn squared(x: i32) -> i32 {
///     x * x
/// }
///
/// let m = zuk::zuk_map! { "a" => BASE, "b" => BASE + 1 };
/// static SQUARES: zuk::Map<&str, i32> = zuk::zuk_map! { "two" => squared(2) };
///
/// assert_eq!(m["b"], 11);
/// assert_eq!(SQUARES["two"], 4);
/// ```
///
/// A value known only at run time stays out of the table: keep its constant
/// part in the table and compute the rest at lookup time, or map each key to
/// an index into data built at run time:
///
/// ```
/// fn price(base: u32, size: &str) -> Option<u32> {
///     static SURCHARGE: zuk::Map<&str, u32> = zuk::zuk_map! {
///         "small" => 0,
///         "medium" => 50,
///         "large" => 120,
///     };
///     SURCHARGE.get(size).map(|extra| base + extra)
/// }
///
/// assert_eq!(price(300, "medium"), Some(350));
/// assert_eq!(price(300, "huge"), None);
/// ```
///
#[doc = include_str!("../doc/errors.md")]
///
/// An unsuffixed integer key, for example, is not a key:
///
/// ```compile_fail
/// static NAMES: zuk::Map<u32, &str> = zuk::zuk_map! { 1 => "one", 2 => "two" };
/// ```
///
/// ```text
/// error: unsupported key expression
///   |
/// 1 | static NAMES: zuk::Map<u32, &str> = zuk::zuk_map! { 1 => "one", 2 => "two" };
///   |                                                     ^
/// ```
///
/// and two spellings of one key are a duplicate:
///
/// ```compile_fail
/// static BITS: zuk::Map<u8, &str> = zuk::zuk_map! { 0x10u8 => "hex", 16u8 => "decimal" };
/// ```
///
/// # Examples
///
/// Integer keys, looked up by reference; iteration follows the table's order,
/// not the order of the body:
///
/// ```
/// use zuk::Map;
///
/// static STATUS: Map<u16, &str> = zuk::zuk_map! {
///     200u16 => "OK",
///     301u16 => "Moved Permanently",
///     404u16 => "Not Found",
///     500u16 => "Internal Server Error",
/// };
///
/// assert_eq!(STATUS[&404], "Not Found");
/// assert_eq!(STATUS.get(&418), None);
/// assert_eq!(STATUS.len(), 4);
///
/// let mut codes: Vec<u16> = STATUS.keys().copied().collect();
/// codes.sort();
/// assert_eq!(codes, [200, 301, 404, 500]);
/// ```
///
/// Byte strings of different lengths in one table, found by a slice of the
/// input:
///
/// ```
/// static MAGIC: zuk::Map<&[u8], &str> = zuk::zuk_map! {
///     b"\x89PNG" => "png",
///     b"GIF8" => "gif",
///     b"\xff\xd8\xff" => "jpeg",
///     b"%PDF-" => "pdf",
/// };
///
/// let file: &[u8] = b"%PDF-1.7 ...";
/// let kind = (3..=5).find_map(|n| file.get(..n).and_then(|head| MAGIC.get(head)));
/// assert_eq!(kind, Some(&"pdf"));
/// ```
///
/// A table in a function, with values that are constant, and one with
/// values of a type of your own:
///
/// ```
/// #[derive(Debug, PartialEq)]
/// enum Op {
///     Add,
///     Sub,
///     Jump(i8),
/// }
///
/// fn decode(byte: u8) -> Option<&'static Op> {
///     static OPS: zuk::Map<u8, Op> = zuk::zuk_map! {
///         0x01u8 => Op::Add,
///         0x02u8 => Op::Sub,
///         0xebu8 => Op::Jump(-2),
///     };
///     OPS.get(&byte)
/// }
///
/// let digits = zuk::zuk_map! { '0' => 0u8, '1' => 1, '2' => 2 };
///
/// assert_eq!(decode(0xeb), Some(&Op::Jump(-2)));
/// assert_eq!(decode(0x00), None);
/// assert_eq!(digits.get(&'1'), Some(&1));
/// ```
///
/// A `macro_rules!` macro of your own can generate the body, here a table
/// and the enum it maps to from one list:
///
/// ```
/// macro_rules! keywords {
///     ($($text:literal => $name:ident),* $(,)?) => {
///         #[derive(Clone, Copy, Debug, PartialEq)]
///         enum Keyword { $($name),* }
///         static KEYWORDS: zuk::Map<&str, Keyword> = zuk::zuk_map! {
///             $($text => Keyword::$name),*
///         };
///     };
/// }
///
/// keywords! { "fn" => Fn, "let" => Let, "match" => Match }
///
/// assert_eq!(KEYWORDS.get("let"), Some(&Keyword::Let));
/// assert_eq!(KEYWORDS.get("var"), None);
/// ```
#[doc(inline)]
pub use zuk_macros::expr_shim_zuk_map as zuk_map;

/// Builds a [`Set`] at compile time.
///
/// ```
/// static VOWELS: zuk::Set<char> = zuk::zuk_set! { 'a', 'e', 'i', 'o', 'u' };
///
/// assert!(VOWELS.contains(&'e'));
/// assert!(!VOWELS.contains(&'y'));
/// assert_eq!(VOWELS.len(), 5);
/// ```
///
/// A set is a [`Map`] whose values are `()`, built the same way: the macro
/// evaluates the keys while the crate compiles, finds a minimal perfect hash
/// for them and expands to a constant expression of type `zuk::Set<T>`. It
/// can initialise a `static` or `const` item or stand wherever an expression
/// can, a `let` included.
///
/// # Syntax
///
/// ```text
/// zuk_set! { KEY, KEY, ... }
/// ```
///
/// Keys are separated by commas and may end with one. An empty body is an
/// empty set, whose type must then be written out. Any delimiters will do:
/// `zuk_set!(...)` and `zuk_set![...]` are the same macro. Comment keys with
/// `//`; rustc warns about a `///` doc comment on one, as on any expression.
///
#[doc = include_str!("../doc/keys.md")]
///
#[doc = include_str!("../doc/errors.md")]
///
/// A set has no values, so `=>` in its body is the error "expected `,`":
///
/// ```compile_fail
/// static ODD: zuk::Set<u8> = zuk::zuk_set! { 1u8 => true, 3u8 => true };
/// ```
///
/// # Examples
///
/// Keywords, looked up by `&str`:
///
/// ```
/// static KEYWORDS: zuk::Set<&str> = zuk::zuk_set! {
///     "as", "break", "const", "continue", "crate", "else", "enum", "extern",
///     "fn", "for", "if", "impl", "in", "let", "loop", "match", "mod", "move",
///     "mut", "pub", "ref", "return", "static", "struct", "trait", "type",
///     "unsafe", "use", "where", "while",
/// };
///
/// fn is_keyword(word: &str) -> bool {
///     KEYWORDS.contains(word)
/// }
///
/// let word = String::from("match");
/// assert!(is_keyword(&word));
/// assert!(!is_keyword("matches"));
/// ```
///
/// Signed integers and a set in a `let`:
///
/// ```
/// let special = zuk::zuk_set! { -1i32, 0i32, 0x7fff_ffffi32 };
///
/// assert!(special.contains(&-1));
/// assert!(!special.contains(&1));
/// assert_eq!(special.get_key(&0), Some(&0));
/// ```
///
/// Byte strings of different lengths, in one set of type `Set<&[u8]>`:
///
/// ```
/// static METHODS: zuk::Set<&[u8]> = zuk::zuk_set! { b"GET", b"HEAD", b"POST", b"DELETE" };
///
/// let request: &[u8] = b"HEAD /index.html HTTP/1.1";
/// let method = request.split(|&b| b == b' ').next().unwrap();
/// assert!(METHODS.contains(method));
/// assert!(!METHODS.contains(b"PATCH"));
/// ```
#[doc(inline)]
pub use zuk_macros::expr_shim_zuk_set as zuk_set;

/// Builds a [`FastMap`] at compile time: the table of a [`zuk_map!`] body,
/// laid out for lookup speed.
///
/// ```
/// static ENTITIES: zuk::FastMap<&str, char> = zuk::zuk_fast_map! {
///     "amp" => '&',
///     "lt" => '<',
///     "gt" => '>',
///     "copy" => '©',
/// };
///
/// assert_eq!(ENTITIES.get("lt"), Some(&'<'));
/// assert_eq!(ENTITIES["copy"], '©');
/// assert_eq!(ENTITIES.get("nbsp"), None);
/// ```
///
/// The body is exactly a [`zuk_map!`] body: the same syntax, keys, values,
/// errors and checks, at the same tokens. Only the table differs. The keys
/// are hashed with a seeded multiply-fold hash (one 64×64-bit multiply for
/// keys of up to 16 bytes) instead of SipHash-1-3; every bucket of about
/// five keys has a pilot word that places its keys, and every slot a tag
/// byte from its key's hash. A lookup hashes the key, reads one pilot and
/// one tag, and compares the one entry only when the tag matches, so most
/// misses never read an entry. The table costs 2.6 bytes a key beyond the
/// entries (`zuk_map!`: 1.6).
///
/// Use it for speed; use [`zuk_map!`] when the form of the table must stay
/// fixed (see [Two families of tables](crate#two-families-of-tables)). The
/// expansion is a constant expression of type `zuk::FastMap<K, V>` that can
/// initialise a `static` or `const` item or stand wherever an expression
/// can.
///
/// # Syntax
///
/// ```text
/// zuk_fast_map! { KEY => VALUE, KEY => VALUE, ... }
/// zuk_fast_map! { #![ignore_ascii_case] KEY => VALUE, ... }
/// ```
///
/// As for [`zuk_map!`]: entries separated by commas, a trailing comma
/// allowed, an empty body an empty map whose types must be written out, any
/// delimiters. Comment entries with `//`.
///
/// # Ignoring ASCII case
///
/// A body that opens with the inner attribute `#![ignore_ascii_case]` makes
/// a table whose text or byte keys a query finds in any ASCII case. Its type
/// is `zuk::FastMap<zuk::IgnoreAsciiCase<K>, V>`: the keys are stored as
/// written, wrapped in [`IgnoreAsciiCase`], and looked up with the usual
/// `&str` (or `&[u8]`, `&[u8; N]`) queries.
///
/// ```
/// use zuk::{FastMap, IgnoreAsciiCase};
///
/// static KEYWORDS: FastMap<IgnoreAsciiCase<&str>, u8> = zuk::zuk_fast_map! {
///     #![ignore_ascii_case]
///     "SELECT" => 1,
///     "from" => 2,
///     "Where" => 3,
/// };
///
/// assert_eq!(KEYWORDS.get("select"), Some(&1));
/// assert_eq!(KEYWORDS.get("FROM"), Some(&2));
/// assert_eq!(KEYWORDS.get_key("wHERE").map(|k| k.0), Some("Where"));
/// assert_eq!(KEYWORDS.get("order"), None);
/// ```
///
/// Only `A`-`Z` and `a`-`z` fold; every other byte, non-ASCII ones included,
/// is compared exactly (`"É"` and `"é"` are two keys). Keys that differ only
/// in ASCII case are a "duplicate key" error at the later one; only string,
/// byte-string and byte-array keys are allowed, any other key is the error
/// "unsupported key for `ignore_ascii_case`: only string, byte-string and
/// byte-array keys have an ASCII case" at that key:
///
/// ```compile_fail
/// static BAD: zuk::FastSet<zuk::IgnoreAsciiCase<&str>> =
///     zuk::zuk_fast_set! { #![ignore_ascii_case] "Accept", "ACCEPT" };
/// ```
///
/// ```compile_fail
/// static BAD: zuk::FastSet<zuk::IgnoreAsciiCase<u8>> =
///     zuk::zuk_fast_set! { #![ignore_ascii_case] 5u8 };
/// ```
///
/// The table hashes the keys folded (the fast hash of their bytes with
/// ASCII capitals lower-cased); a lookup folds the query a word at a time,
/// once for the hash and the comparison both, so it is still one probe.
/// An inner attribute other than `#![ignore_ascii_case]` is an error at
/// what it holds.
///
#[doc = include_str!("../doc/keys.md")]
///
/// # Values
///
/// The values are copied into a `'static` array as written, exactly as in
/// [`zuk_map!`](crate::zuk_map#values): any constant expression in a `static`
/// or `const` item, and in a `let` only what rustc promotes to a constant.
/// A local variable there is the error E0716, "temporary value dropped while
/// borrowed":
///
/// ```compile_fail,E0716
/// let base = 10;
/// let m = zuk::zuk_fast_map! { "a" => base, "b" => base + 1 };
/// assert_eq!(m["b"], 11);
/// ```
///
/// A `const` in its place, or the table in a `static`, works:
///
/// ```
/// const BASE: i32 = 10;
///
/// let m = zuk::zuk_fast_map! { "a" => BASE, "b" => BASE + 1 };
/// assert_eq!(m["b"], 11);
/// ```
///
#[doc = include_str!("../doc/errors.md")]
///
/// An unsuffixed integer key, for example, is not a key:
///
/// ```compile_fail
/// static NAMES: zuk::FastMap<u32, &str> = zuk::zuk_fast_map! { 1 => "one", 2 => "two" };
/// ```
///
/// # Examples
///
/// Integer keys, looked up by reference; iteration follows the table's order:
///
/// ```
/// use zuk::FastMap;
///
/// static STATUS: FastMap<u16, &str> = zuk::zuk_fast_map! {
///     200u16 => "OK",
///     301u16 => "Moved Permanently",
///     404u16 => "Not Found",
///     500u16 => "Internal Server Error",
/// };
///
/// assert_eq!(STATUS[&404], "Not Found");
/// assert_eq!(STATUS.get(&418), None);
///
/// let mut codes: Vec<u16> = STATUS.keys().copied().collect();
/// codes.sort();
/// assert_eq!(codes, [200, 301, 404, 500]);
/// ```
///
/// Byte strings of different lengths in one table, found by a slice of the
/// input:
///
/// ```
/// static MAGIC: zuk::FastMap<&[u8], &str> = zuk::zuk_fast_map! {
///     b"\x89PNG" => "png",
///     b"GIF8" => "gif",
///     b"\xff\xd8\xff" => "jpeg",
///     b"%PDF-" => "pdf",
/// };
///
/// let file: &[u8] = b"GIF89a...";
/// let kind = (3..=5).find_map(|n| file.get(..n).and_then(|head| MAGIC.get(head)));
/// assert_eq!(kind, Some(&"gif"));
/// ```
///
/// A keyword table with its enum, from one list of a `macro_rules!` macro:
///
/// ```
/// macro_rules! keywords {
///     ($($text:literal => $name:ident),* $(,)?) => {
///         #[derive(Clone, Copy, Debug, PartialEq)]
///         enum Keyword { $($name),* }
///         static KEYWORDS: zuk::FastMap<&str, Keyword> = zuk::zuk_fast_map! {
///             $($text => Keyword::$name),*
///         };
///     };
/// }
///
/// keywords! { "fn" => Fn, "let" => Let, "match" => Match }
///
/// assert_eq!(KEYWORDS.get("let"), Some(&Keyword::Let));
/// assert_eq!(KEYWORDS.get("var"), None);
/// ```
#[doc(inline)]
pub use zuk_macros::expr_shim_zuk_fast_map as zuk_fast_map;

/// Builds a [`FastSet`] at compile time: the table of a [`zuk_set!`] body,
/// laid out for lookup speed.
///
/// ```
/// static VOWELS: zuk::FastSet<char> = zuk::zuk_fast_set! { 'a', 'e', 'i', 'o', 'u' };
///
/// assert!(VOWELS.contains(&'e'));
/// assert!(!VOWELS.contains(&'y'));
/// assert_eq!(VOWELS.len(), 5);
/// ```
///
/// A fast set is a [`FastMap`] whose values are `()`; the body is exactly a
/// [`zuk_set!`] body, and [`zuk_fast_map!`] describes the table. Use it for
/// speed; use [`zuk_set!`] when the form of the table must stay fixed.
///
/// # Syntax
///
/// ```text
/// zuk_fast_set! { KEY, KEY, ... }
/// zuk_fast_set! { #![ignore_ascii_case] KEY, ... }
/// ```
///
/// Keys separated by commas, a trailing comma allowed, an empty body an
/// empty set whose type must be written out, any delimiters.
/// [`zuk_fast_map!`](crate::zuk_fast_map#ignoring-ascii-case) describes
/// `#![ignore_ascii_case]`.
///
#[doc = include_str!("../doc/keys.md")]
///
#[doc = include_str!("../doc/errors.md")]
///
/// A set has no values, so `=>` in its body is the error "expected `,`":
///
/// ```compile_fail
/// static ODD: zuk::FastSet<u8> = zuk::zuk_fast_set! { 1u8 => true, 3u8 => true };
/// ```
///
/// # Examples
///
/// Keywords, looked up by `&str`:
///
/// ```
/// static KEYWORDS: zuk::FastSet<&str> = zuk::zuk_fast_set! {
///     "as", "break", "const", "continue", "crate", "else", "enum", "extern",
///     "fn", "for", "if", "impl", "in", "let", "loop", "match", "mod", "move",
///     "mut", "pub", "ref", "return", "static", "struct", "trait", "type",
///     "unsafe", "use", "where", "while",
/// };
///
/// let word = String::from("match");
/// assert!(KEYWORDS.contains(word.as_str()));
/// assert!(!KEYWORDS.contains("matches"));
/// ```
///
/// Byte strings of different lengths, in one set of type `FastSet<&[u8]>`,
/// and signed integers in a `let`:
///
/// ```
/// static METHODS: zuk::FastSet<&[u8]> = zuk::zuk_fast_set! { b"GET", b"HEAD", b"POST", b"DELETE" };
/// let special = zuk::zuk_fast_set! { -1i32, 0i32, 0x7fff_ffffi32 };
///
/// let request: &[u8] = b"HEAD /index.html HTTP/1.1";
/// assert!(METHODS.contains(request.split(|&b| b == b' ').next().unwrap()));
/// assert!(!METHODS.contains(b"PATCH"));
/// assert!(special.contains(&-1));
/// assert!(!special.contains(&1));
/// ```
#[doc(inline)]
pub use zuk_macros::expr_shim_zuk_fast_set as zuk_fast_set;

/// Builds an [`OrderedMap`] at compile time: a [`zuk_fast_map!`] table that
/// keeps its entries in the order in which they were written.
///
/// ```
/// static HELP: zuk::OrderedMap<&str, &str> = zuk::zuk_ordered_map! {
///     "build" => "compile the project",
///     "test" => "run the tests",
///     "clean" => "remove the build",
/// };
///
/// for (command, text) in &HELP {
///     println!("{:8} {}", command, text);
/// }
/// assert_eq!(HELP.get("test"), Some(&"run the tests"));
/// assert_eq!(HELP.get_index_of("clean"), Some(2));
/// assert_eq!(HELP.first(), Some((&"build", &"compile the project")));
/// ```
///
/// The body is exactly a [`zuk_fast_map!`] body: the same syntax, keys,
/// values, errors and checks, at the same tokens, and the same options
/// (`#![ignore_ascii_case]`). The table is the fast family's: up to 65,536
/// entries it is a `FastMap`'s, entries in slot order, with two `u16` per
/// entry for the source order, so a lookup costs what a `FastMap`'s does;
/// a larger table keeps its entries in source order with a `u32` per slot
/// naming the entry there, one more load per hit. Either way the table
/// costs 4 bytes a key more than a `FastMap` (6.6 beyond the entries). Iteration and positions
/// ([`OrderedMap::get_index`], [`OrderedMap::get_index_of`],
/// [`OrderedMap::first`], [`OrderedMap::last`], `map[i]`) follow the body.
///
/// # Syntax
///
/// ```text
/// zuk_ordered_map! { KEY => VALUE, KEY => VALUE, ... }
/// zuk_ordered_map! { #![ignore_ascii_case] KEY => VALUE, ... }
/// ```
///
/// As for [`zuk_map!`]: entries separated by commas, a trailing comma
/// allowed, an empty body an empty map whose types must be written out, any
/// delimiters. [`zuk_fast_map!`](crate::zuk_fast_map#ignoring-ascii-case)
/// describes `#![ignore_ascii_case]`.
///
#[doc = include_str!("../doc/keys.md")]
///
/// # Values
///
/// As in [`zuk_map!`](crate::zuk_map#values): constants, copied into a
/// `'static` array as written.
///
#[doc = include_str!("../doc/errors.md")]
///
/// # Examples
///
/// Keys of every kind keep their order; byte strings of different lengths
/// need the key type `&[u8]`:
///
/// ```
/// static SIGNATURES: zuk::OrderedMap<&[u8], &str> = zuk::zuk_ordered_map! {
///     b"\x89PNG" => "png",
///     b"GIF8" => "gif",
///     b"%PDF-" => "pdf",
/// };
///
/// let names: Vec<&str> = SIGNATURES.values().copied().collect();
/// assert_eq!(names, ["png", "gif", "pdf"]);
/// assert_eq!(SIGNATURES.get_index_of(b"GIF8"), Some(1));
/// ```
///
/// Header names that match in any ASCII case, listed in a fixed order:
///
/// ```
/// use zuk::IgnoreAsciiCase;
///
/// static HEADERS: zuk::OrderedMap<IgnoreAsciiCase<&str>, bool> = zuk::zuk_ordered_map! {
///     #![ignore_ascii_case]
///     "Host" => true,
///     "Content-Length" => false,
///     "Content-Type" => false,
/// };
///
/// assert_eq!(HEADERS.get_index_of("content-type"), Some(2));
/// assert_eq!(HEADERS.get("HOST"), Some(&true));
/// let names: Vec<&str> = HEADERS.keys().map(|k| k.0).collect();
/// assert_eq!(names, ["Host", "Content-Length", "Content-Type"]);
/// ```
#[doc(inline)]
pub use zuk_macros::expr_shim_zuk_ordered_map as zuk_ordered_map;

/// Builds an [`OrderedSet`] at compile time: a [`zuk_fast_set!`] table that
/// keeps its elements in the order in which they were written.
///
/// ```
/// static PLANETS: zuk::OrderedSet<&str> = zuk::zuk_ordered_set! {
///     "Mercury", "Venus", "Earth", "Mars",
/// };
///
/// assert!(PLANETS.contains("Earth"));
/// assert_eq!(PLANETS.get_index_of("Mars"), Some(3));
/// assert_eq!(PLANETS.iter().rev().next(), Some(&"Mars"));
/// ```
///
/// An ordered set is an [`OrderedMap`] whose values are `()`; the body is
/// exactly a [`zuk_fast_set!`] body, options included, and
/// [`zuk_ordered_map!`] describes the table.
///
/// # Syntax
///
/// ```text
/// zuk_ordered_set! { KEY, KEY, ... }
/// zuk_ordered_set! { #![ignore_ascii_case] KEY, ... }
/// ```
///
#[doc = include_str!("../doc/keys.md")]
///
#[doc = include_str!("../doc/errors.md")]
///
/// # Examples
///
/// File extensions in a fixed order, in any ASCII case:
///
/// ```
/// use zuk::IgnoreAsciiCase;
///
/// static IMAGES: zuk::OrderedSet<IgnoreAsciiCase<&str>> = zuk::zuk_ordered_set! {
///     #![ignore_ascii_case]
///     "png", "jpeg", "gif",
/// };
///
/// assert!(IMAGES.contains("JPEG"));
/// assert_eq!(IMAGES.get_index_of("Gif"), Some(2));
/// assert!(!IMAGES.contains("bmp"));
/// ```
#[doc(inline)]
pub use zuk_macros::expr_shim_zuk_ordered_set as zuk_ordered_set;

#[doc(hidden)]
pub use zuk_macros::{
    _expr_shim_zuk_fast_map, _expr_shim_zuk_fast_set, _expr_shim_zuk_map,
    _expr_shim_zuk_ordered_map, _expr_shim_zuk_ordered_set, _expr_shim_zuk_set,
};
