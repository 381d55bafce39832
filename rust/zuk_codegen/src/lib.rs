//! [Zuk](https://docs.rs/zuk)'s perfect-hash tables written as Rust source,
//! for build scripts.
//!
//! `zuk_map!` and `zuk_set!` build a table while rustc compiles your crate.
//! For very large tables (tens of thousands of entries and more), or keys
//! that come from a data file, generate the table in a build script
//! instead: this crate takes the keys as Rust literals (or as values) and
//! the values as Rust expressions, checks them as the macros do (the same
//! lexer, key rules, duplicate check and messages), finds the same perfect
//! hash, and writes the table with every type spelled out, so that rustc
//! has nothing to infer. It is the table the macro builds for the same keys:
//! the same hash key, displacements and entries in slot order.
//!
//! ```
//! # fn main() -> Result<(), zuk_codegen::Error> {
//! let mut map = zuk_codegen::Map::new("&'static str", "char"); // key and value types
//! map.entry(r#""amp""#, "'&'")?; // a key as a Rust literal, a value as a Rust expression
//! map.entry_str("lt", "'<'")?; // the literal written (and escaped) for you
//! let source = map.build()?;
//! assert!(source.starts_with("{\n    static ZUK_DISPS"));
//! // In build.rs, write it out, e.g.
//! // fs::write(out.join("entities.rs"),
//! //           format!("static ENTITIES: zuk::Map<&'static str, char> = {};\n", source))?;
//! // and in the crate: include!(concat!(env!("OUT_DIR"), "/entities.rs"));
//! # Ok(())
//! # }
//! ```
//!
//! The source is one block expression: the displacements and the entries
//! in `static` arrays of their own, then the `zuk::Map` (or `zuk::Set`)
//! over them. Make it the initializer of a `static` (or of a `let`); in a
//! `const` it needs Rust 1.83 or newer, which lets constants refer to
//! statics. The value type is written into a static's type, where `&str`
//! means `&'static str`. The layout is rustfmt's.
//!
//! Key types are those the macros take: `&'static str`, `&'static [u8]`,
//! `&'static [u8; N]`, `[u8; N]`, `char`, `bool`, and the integer types `i8`
//! to `i128` and `u8` to `u128` (written with their suffix: `5u32`). Every
//! key must be of the declared type, so that a mismatch is reported here
//! rather than by rustc in the generated file; for the same reason a signed
//! key beyond its type's range (`200i8`), which the macros take as the
//! wrapped value, and a key negated twice are refused.
//!
//! Each entry is checked when it is added, and the entry methods return its
//! faults; [`Map::build`] runs the check over the whole table (duplicate
//! keys) and reports every fault of the table, those of entries that were
//! refused included. Messages name the entry by its index (from 0, counting
//! every entry offered) and its key as written:
//! `entry 3 ("amp"): duplicate key`.
//!
//! [`Map::with_family`] and [`Set::with_family`] write the tables of
//! `zuk_fast_map!`/`zuk_fast_set!` and `zuk_ordered_map!`/`zuk_ordered_set!`
//! ([`Family::Fast`],
//! [`Family::Ordered`]: `zuk::FastMap`, `zuk::OrderedMap` and their sets),
//! in the same form: the pilots, tags (and an ordered table's order and
//! positions, or its indices) in
//! statics of their own, then the table. [`Map::with_options`] and
//! [`Set::with_options`] take [`Options`], which can make the keys ignore
//! ASCII case as `#![ignore_ascii_case]` does.
//!
//! All the work is done by the C++ core of `zuk_core`, compiled once for the
//! macros and this crate.

use std::fmt;
use std::ptr::NonNull;

use zuk_core::{key, Codegen};

/// The table family to generate for.
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq, Hash)]
#[non_exhaustive]
pub enum Family {
    /// `zuk::Map` and `zuk::Set`, hashed with SipHash-1-3: the tables that
    /// `zuk_map!` and `zuk_set!` build.
    #[default]
    Sip,
    /// `zuk::FastMap` and `zuk::FastSet`: the tables that `zuk_fast_map!`
    /// and `zuk_fast_set!` build.
    Fast,
    /// `zuk::OrderedMap` and `zuk::OrderedSet`: the tables that
    /// `zuk_ordered_map!` and `zuk_ordered_set!` build, entries in the
    /// order in which they were added.
    Ordered,
}

impl Family {
    fn code(self) -> u32 {
        match self {
            Family::Sip => zuk_core::FAMILY_SIP,
            Family::Fast => zuk_core::FAMILY_FAST,
            Family::Ordered => zuk_core::FAMILY_ORDERED,
        }
    }
}

/// How a table is generated: its [`Family`], and whether its keys ignore
/// ASCII case, as `#![ignore_ascii_case]` makes the macros' tables.
///
/// ```
/// # fn main() -> Result<(), zuk_codegen::Error> {
/// use zuk_codegen::{Family, Options};
///
/// let options = Options::new(Family::Ordered).ignore_ascii_case(true);
/// let mut map = zuk_codegen::Map::with_options("&'static str", "u8", options);
/// map.entry_str("Content-Type", "1")?.entry_str("Host", "2")?;
/// let source = map.build()?;
/// assert!(source.contains("(zuk::IgnoreAsciiCase(\"Host\"), 2)"));
/// assert!(source.contains("zuk::OrderedMap {"));
/// // For a `static HEADERS: zuk::OrderedMap<zuk::IgnoreAsciiCase<&'static str>, u8>`.
///
/// map.entry_str("HOST", "3")?; // a duplicate of "Host", found by the build
/// assert_eq!(map.build().unwrap_err().messages(), ["entry 2 (\"HOST\"): duplicate key"]);
/// # Ok(())
/// # }
/// ```
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq, Hash)]
pub struct Options {
    family: Family,
    ignore_ascii_case: bool,
}

impl Options {
    /// A table of `family` that compares keys exactly.
    pub const fn new(family: Family) -> Options {
        Options {
            family,
            ignore_ascii_case: false,
        }
    }

    /// Keys found by a query in any ASCII case (`zuk::IgnoreAsciiCase`
    /// keys): for the fast and ordered families and text or byte key types
    /// only; otherwise every entry and the build fail with the key type's
    /// fault.
    pub const fn ignore_ascii_case(self, ignore: bool) -> Options {
        Options {
            family: self.family,
            ignore_ascii_case: ignore,
        }
    }

    fn code(self) -> u32 {
        let flag = if self.ignore_ascii_case {
            zuk_core::CODEGEN_IGNORE_ASCII_CASE
        } else {
            0
        };
        self.family.code() | flag
    }
}

/// The faults found in a table, one message each.
#[derive(Clone, PartialEq, Eq)]
pub struct Error {
    messages: Vec<String>,
}

impl Error {
    /// Every message, in entry order.
    pub fn messages(&self) -> &[String] {
        &self.messages
    }
}

impl fmt::Display for Error {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        for (i, m) in self.messages.iter().enumerate() {
            if i > 0 {
                f.write_str("\n")?;
            }
            f.write_str(m)?;
        }
        Ok(())
    }
}

// The messages as they are, also where a build script's `main` returns the
// error and prints it with `{:?}`.
impl fmt::Debug for Error {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Display::fmt(self, f)
    }
}

impl std::error::Error for Error {}

/// A type a key can be given as, to [`Map::entry_key`] and
/// [`Set::entry_key`]: `str`, `[u8]`, `[u8; N]`, `char`, `bool` and the
/// integer types. The key is written as a literal of the table's key type.
pub trait Key: sealed::Key {}

mod sealed {
    /// A key value and its form in the C ABI: the key's hash encoding.
    pub trait Key {
        const FORM: u32;
        fn with_encoding<R>(&self, f: impl FnOnce(&[u8]) -> R) -> R;
    }
}

impl Key for str {}
impl sealed::Key for str {
    const FORM: u32 = key::STR;
    fn with_encoding<R>(&self, f: impl FnOnce(&[u8]) -> R) -> R {
        f(self.as_bytes())
    }
}

impl Key for [u8] {}
impl sealed::Key for [u8] {
    const FORM: u32 = key::BYTES;
    fn with_encoding<R>(&self, f: impl FnOnce(&[u8]) -> R) -> R {
        f(self)
    }
}

impl<const N: usize> Key for [u8; N] {}
impl<const N: usize> sealed::Key for [u8; N] {
    const FORM: u32 = key::BYTES;
    fn with_encoding<R>(&self, f: impl FnOnce(&[u8]) -> R) -> R {
        f(self)
    }
}

impl Key for char {}
impl sealed::Key for char {
    const FORM: u32 = key::CHAR;
    fn with_encoding<R>(&self, f: impl FnOnce(&[u8]) -> R) -> R {
        f(&u32::from(*self).to_le_bytes())
    }
}

impl Key for bool {}
impl sealed::Key for bool {
    const FORM: u32 = key::BOOL;
    fn with_encoding<R>(&self, f: impl FnOnce(&[u8]) -> R) -> R {
        f(&[u8::from(*self)])
    }
}

macro_rules! integer_keys {
    ($($t:ty => $form:ident),*) => {$(
        impl Key for $t {}
        impl sealed::Key for $t {
            const FORM: u32 = key::$form;
            fn with_encoding<R>(&self, f: impl FnOnce(&[u8]) -> R) -> R {
                f(&self.to_le_bytes())
            }
        }
    )*};
}

integer_keys!(i8 => I8, i16 => I16, i32 => I32, i64 => I64, i128 => I128,
              u8 => U8, u16 => U16, u32 => U32, u64 => U64, u128 => U128);

/// A buffer the core allocated, released on drop.
struct Output {
    ptr: *mut u8,
    len: usize,
}

impl Output {
    fn new() -> Output {
        Output {
            ptr: std::ptr::null_mut(),
            len: 0,
        }
    }

    fn bytes(&self) -> &[u8] {
        if self.ptr.is_null() {
            return &[];
        }
        // SAFETY: the core returned `len` bytes at `ptr`, alive until drop.
        unsafe { std::slice::from_raw_parts(self.ptr, self.len) }
    }

    // What the call returned with `status`: the messages of an ERRORS
    // result; a panic of the core panics here.
    fn result(self, status: i32) -> Result<(), Error> {
        match status {
            zuk_core::OK => Ok(()),
            zuk_core::ERRORS => {
                let mut messages = Vec::new();
                let mut rest = self.bytes();
                while rest.len() >= 4 {
                    let len = u32::from_le_bytes([rest[0], rest[1], rest[2], rest[3]]) as usize;
                    let end = (4 + len).min(rest.len());
                    messages.push(String::from_utf8_lossy(&rest[4..end]).into_owned());
                    rest = &rest[end..];
                }
                Err(Error { messages })
            }
            _ if self.ptr.is_null() => panic!("zuk_codegen: out of memory"),
            _ => panic!("zuk_codegen: {}", String::from_utf8_lossy(self.bytes())),
        }
    }
}

impl Drop for Output {
    fn drop(&mut self) {
        if !self.ptr.is_null() {
            // SAFETY: exactly what one call returned, released once.
            unsafe { zuk_core::zuk_free(self.ptr, self.len) };
        }
    }
}

/// The table's text as the core hands it over.
struct Sunk {
    bytes: Vec<u8>,
    panicked: bool,
}

// Called by the core for each piece; a panic must not cross back into it.
extern "C" fn sink(context: *mut std::ffi::c_void, text: *const u8, len: usize) {
    // SAFETY: `context` is the `Sunk` that `build` passed, and the core
    // hands over `len` readable bytes at `text`, valid for this call.
    let sunk = unsafe { &mut *context.cast::<Sunk>() };
    let piece = unsafe { std::slice::from_raw_parts(text, len) };
    let bytes = &mut sunk.bytes;
    if std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
        bytes.extend_from_slice(piece)
    }))
    .is_err()
    {
        sunk.panicked = true;
    }
}

/// The core's generator, owned.
struct Generator(NonNull<Codegen>);

// The generator has no ties to a thread; it is only ever used through
// `&mut` (entries) or `&` with no state touched (build).
unsafe impl Send for Generator {}

impl Generator {
    fn new(table: u32, options: Options, key_type: &str, value_type: &str) -> Generator {
        // SAFETY: both texts are valid for their lengths during the call.
        let raw = unsafe {
            zuk_core::zuk_codegen_new(
                table,
                options.code(),
                key_type.as_ptr(),
                key_type.len(),
                value_type.as_ptr(),
                value_type.len(),
            )
        };
        Generator(NonNull::new(raw).expect("zuk_codegen: out of memory"))
    }

    fn entry(&mut self, form: u32, key: &[u8], value: &str) -> Result<(), Error> {
        let mut output = Output::new();
        // SAFETY: the generator is ours; the texts are valid for their
        // lengths; the output is written by the core and released by Output.
        let status = unsafe {
            zuk_core::zuk_codegen_entry(
                self.0.as_ptr(),
                form,
                key.as_ptr(),
                key.len(),
                value.as_ptr(),
                value.len(),
                &mut output.ptr,
                &mut output.len,
            )
        };
        output.result(status)
    }

    fn build(&self) -> Result<String, Error> {
        let mut text = Sunk {
            bytes: Vec::new(),
            panicked: false,
        };
        let mut output = Output::new();
        // SAFETY: the generator is ours; `sink` takes `text` as its context,
        // which outlives the call, and never unwinds; the output is written
        // by the core and released by Output.
        let status = unsafe {
            zuk_core::zuk_codegen_build(
                self.0.as_ptr(),
                sink,
                (&mut text as *mut Sunk).cast(),
                &mut output.ptr,
                &mut output.len,
            )
        };
        output.result(status)?;
        assert!(!text.panicked, "zuk_codegen: out of memory");
        Ok(String::from_utf8(text.bytes).expect("zuk_codegen: the core wrote non-UTF-8"))
    }
}

impl Drop for Generator {
    fn drop(&mut self) {
        // SAFETY: created by zuk_codegen_new, released once.
        unsafe { zuk_core::zuk_codegen_free(self.0.as_ptr()) }
    }
}

/// A `zuk::Map<K, V>` table to generate.
pub struct Map {
    gen: Generator,
}

impl Map {
    /// A map with keys of type `key_type` and values of type `value_type`,
    /// both written as Rust types (`"&'static str"`, `"Option<u32>"`). A
    /// fault in either type makes every entry and [`build`](Map::build)
    /// fail with it.
    pub fn new(key_type: &str, value_type: &str) -> Map {
        Map::with_family(key_type, value_type, Family::Sip)
    }

    /// The same for a table of `family`.
    pub fn with_family(key_type: &str, value_type: &str, family: Family) -> Map {
        Map::with_options(key_type, value_type, Options::new(family))
    }

    /// The same with `options`: a family, and keys that may ignore ASCII
    /// case.
    pub fn with_options(key_type: &str, value_type: &str, options: Options) -> Map {
        Map {
            gen: Generator::new(zuk_core::TABLE_MAP, options, key_type, value_type),
        }
    }

    /// Adds an entry: `key` a Rust literal (`r#""amp""#`, `"5u32"`,
    /// `"b'a'"`), `value` a Rust expression (`"'&'"`). Fails, and keeps
    /// nothing, when the key is not a key of the table's type or the value
    /// is not one complete expression.
    pub fn entry(&mut self, key: &str, value: &str) -> Result<&mut Map, Error> {
        self.gen.entry(key::LITERAL, key.as_bytes(), value)?;
        Ok(self)
    }

    /// Adds an entry with a text key, written as a string literal.
    pub fn entry_str(&mut self, key: &str, value: &str) -> Result<&mut Map, Error> {
        self.entry_key(key, value)
    }

    /// Adds an entry with a byte-string key, written as `b"..."` (or as
    /// `[..]` for a `[u8; N]` table).
    pub fn entry_bytes(&mut self, key: &[u8], value: &str) -> Result<&mut Map, Error> {
        self.entry_key(key, value)
    }

    /// Adds an entry with a key of any [`Key`] type (`&5u32`, `&'x'`),
    /// written as a literal of the table's key type.
    pub fn entry_key<K: Key + ?Sized>(&mut self, key: &K, value: &str) -> Result<&mut Map, Error> {
        key.with_encoding(|bytes| self.gen.entry(K::FORM, bytes, value))?;
        Ok(self)
    }

    /// The table expression, for an item such as
    /// `static NAME: zuk::Map<K, V> = ...;`. Fails with every fault of the
    /// table: duplicate keys, and the faults of entries that were refused.
    pub fn build(&self) -> Result<String, Error> {
        self.gen.build()
    }
}

/// A `zuk::Set<K>` table to generate.
pub struct Set {
    gen: Generator,
}

impl fmt::Debug for Map {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_struct("Map").finish_non_exhaustive()
    }
}

impl fmt::Debug for Set {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_struct("Set").finish_non_exhaustive()
    }
}

impl Set {
    /// A set with keys of type `key_type`, written as a Rust type.
    pub fn new(key_type: &str) -> Set {
        Set::with_family(key_type, Family::Sip)
    }

    /// The same for a table of `family`.
    pub fn with_family(key_type: &str, family: Family) -> Set {
        Set::with_options(key_type, Options::new(family))
    }

    /// The same with `options`.
    pub fn with_options(key_type: &str, options: Options) -> Set {
        Set {
            gen: Generator::new(zuk_core::TABLE_SET, options, key_type, ""),
        }
    }

    /// Adds a key, written as a Rust literal.
    pub fn entry(&mut self, key: &str) -> Result<&mut Set, Error> {
        self.gen.entry(key::LITERAL, key.as_bytes(), "")?;
        Ok(self)
    }

    /// Adds a text key, written as a string literal.
    pub fn entry_str(&mut self, key: &str) -> Result<&mut Set, Error> {
        self.entry_key(key)
    }

    /// Adds a byte-string key.
    pub fn entry_bytes(&mut self, key: &[u8]) -> Result<&mut Set, Error> {
        self.entry_key(key)
    }

    /// Adds a key of any [`Key`] type.
    pub fn entry_key<K: Key + ?Sized>(&mut self, key: &K) -> Result<&mut Set, Error> {
        key.with_encoding(|bytes| self.gen.entry(K::FORM, bytes, ""))?;
        Ok(self)
    }

    /// The table expression, for `static NAME: zuk::Set<K> = ...;`, or
    /// every fault of the table.
    pub fn build(&self) -> Result<String, Error> {
        self.gen.build()
    }
}
