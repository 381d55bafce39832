//! The C++ core of [Zuk](https://docs.rs/zuk), compiled by this crate's build
//! script and exposed through its C ABI.
//!
//! This crate is an implementation detail of the `zuk_map!`, `zuk_set!`,
//! `zuk_fast_map!`, `zuk_fast_set!`, `zuk_ordered_map!` and
//! `zuk_ordered_set!` macros and of Zuk's code generators: depend on `zuk` instead. It holds no
//! logic of its own; the declarations mirror `macros/include/zuk/bridge.h`,
//! which also defines the token-buffer format.
#![no_std]

#[cfg(feature = "codegen")]
use core::ffi::c_void;

/// Expand a `zuk_map!` body.
pub const MODE_MAP: u32 = 0;
/// Expand a `zuk_set!` body.
pub const MODE_SET: u32 = 1;
/// Unpack a `zuk_map!` body from the derive wrapper's item, expand it and
/// wrap the result in a `macro_rules!` definition.
pub const MODE_DERIVE_MAP: u32 = 2;
/// The same for `zuk_set!`.
pub const MODE_DERIVE_SET: u32 = 3;
/// Expand a `zuk_fast_map!` body.
pub const MODE_FAST_MAP: u32 = 4;
/// Expand a `zuk_fast_set!` body.
pub const MODE_FAST_SET: u32 = 5;
/// [`MODE_DERIVE_MAP`] for `zuk_fast_map!`.
pub const MODE_DERIVE_FAST_MAP: u32 = 6;
/// [`MODE_DERIVE_MAP`] for `zuk_fast_set!`.
pub const MODE_DERIVE_FAST_SET: u32 = 7;
/// Expand a `zuk_ordered_map!` body.
pub const MODE_ORDERED_MAP: u32 = 8;
/// Expand a `zuk_ordered_set!` body.
pub const MODE_ORDERED_SET: u32 = 9;
/// [`MODE_DERIVE_MAP`] for `zuk_ordered_map!`.
pub const MODE_DERIVE_ORDERED_MAP: u32 = 10;
/// [`MODE_DERIVE_MAP`] for `zuk_ordered_set!`.
pub const MODE_DERIVE_ORDERED_SET: u32 = 11;

/// `*output` holds an output token buffer.
pub const OK: i32 = 0;
/// `*output` holds a panic message as UTF-8 (code generation: or is null
/// when memory ran out).
pub const PANIC: i32 = 1;
/// Code generation: `*output` holds messages, each a little-endian `u32`
/// length and that many bytes of UTF-8.
pub const ERRORS: i32 = 2;

#[cfg(feature = "codegen")]
/// A code generator's table: [`zuk_codegen_new`].
pub const TABLE_MAP: u32 = 0;
#[cfg(feature = "codegen")]
/// See [`TABLE_MAP`].
pub const TABLE_SET: u32 = 1;
#[cfg(feature = "codegen")]
/// The table family of `zuk::Map` and `zuk::Set`.
pub const FAMILY_SIP: u32 = 0;
/// The table family of `zuk::FastMap` and `zuk::FastSet`.
pub const FAMILY_FAST: u32 = 1;
/// The table family of `zuk::OrderedMap` and `zuk::OrderedSet`.
pub const FAMILY_ORDERED: u32 = 2;
/// OR-ed into a family: keys that a lookup finds in any ASCII case.
pub const CODEGEN_IGNORE_ASCII_CASE: u32 = 1 << 16;

#[cfg(feature = "codegen")]
/// How [`zuk_codegen_entry`] is given its key, as in `bridge.h`: a Rust
/// literal, or a value of one key type in its hash encoding (UTF-8 text,
/// bytes, a char as `u32`, integers little-endian, bool as one byte).
pub mod key {
    pub const LITERAL: u32 = 0;
    pub const STR: u32 = 1;
    pub const BYTES: u32 = 2;
    pub const CHAR: u32 = 3;
    pub const I8: u32 = 4;
    pub const I16: u32 = 5;
    pub const I32: u32 = 6;
    pub const I64: u32 = 7;
    pub const I128: u32 = 8;
    pub const U8: u32 = 9;
    pub const U16: u32 = 10;
    pub const U32: u32 = 11;
    pub const U64: u32 = 12;
    pub const U128: u32 = 13;
    pub const BOOL: u32 = 14;
}

#[cfg(feature = "codegen")]
/// Takes the table expression of [`zuk_codegen_build`] piece by piece.
pub type Sink = unsafe extern "C" fn(context: *mut c_void, text: *const u8, len: usize);

#[cfg(feature = "codegen")]
/// A code generator of the core, owned through [`zuk_codegen_new`] and
/// [`zuk_codegen_free`].
#[repr(C)]
pub struct Codegen {
    _opaque: [u8; 0],
}

/// Token-buffer record tags, as in `bridge.h`.
pub mod record {
    /// A group: delimiter, (output: span), children, then [`END`].
    pub const GROUP: u8 = 0;
    /// An identifier.
    pub const IDENT: u8 = 1;
    /// One punctuation character with its spacing.
    pub const PUNCT: u8 = 2;
    /// A literal as the compiler prints it.
    pub const LITERAL: u8 = 3;
    /// Closes the innermost open group.
    pub const END: u8 = 4;
    /// Output only: input tree k, unchanged.
    pub const COPY: u8 = 5;
    /// Output only: the literal `{value}u32`.
    pub const U32: u8 = 6;
    /// Output only: the literal `{value}u64`.
    pub const U64: u8 = 7;
}

extern "C" {
    /// Expands one invocation. Never unwinds and never aborts. On return,
    /// `*output` and `*output_len` describe a buffer that the core allocated
    /// and that must be released with [`zuk_free`].
    ///
    /// # Safety
    ///
    /// `input` must point to `input_len` readable bytes; `output` and
    /// `output_len` must be valid for writes.
    pub fn zuk_expand(
        mode: u32,
        input: *const u8,
        input_len: usize,
        output: *mut *mut u8,
        output_len: *mut usize,
    ) -> i32;

    /// Releases a buffer returned by any function here.
    ///
    /// # Safety
    ///
    /// `output` and `output_len` must be exactly what one call returned,
    /// released once.
    pub fn zuk_free(output: *mut u8, output_len: usize);
}

#[cfg(feature = "codegen")]
extern "C" {
    /// A code generator for a table of `table` and `family` with the given
    /// key and value types (Rust source); null when memory ran out or the
    /// table or family is unknown. A fault of either type fails every entry
    /// and the build.
    ///
    /// # Safety
    ///
    /// Each pointer must point to its length of readable bytes.
    pub fn zuk_codegen_new(
        table: u32,
        family: u32,
        key_type: *const u8,
        key_type_len: usize,
        value_type: *const u8,
        value_type_len: usize,
    ) -> *mut Codegen;

    /// Checks one entry (a set ignores the value) and keeps it: [`OK`] with
    /// `*output` null, else [`ERRORS`] with its faults, or [`PANIC`].
    ///
    /// # Safety
    ///
    /// `gen` must come from [`zuk_codegen_new`]; each pointer must point to
    /// its length of readable bytes; `output` and `output_len` must be valid
    /// for writes.
    pub fn zuk_codegen_entry(
        gen: *mut Codegen,
        key_form: u32,
        key: *const u8,
        key_len: usize,
        value: *const u8,
        value_len: usize,
        output: *mut *mut u8,
        output_len: *mut usize,
    ) -> i32;

    /// Hands the table expression to `sink` in pieces ([`OK`], `*output`
    /// null), or returns every fault of the table ([`ERRORS`]), or
    /// [`PANIC`].
    ///
    /// # Safety
    ///
    /// `gen` must come from [`zuk_codegen_new`]; `sink` must be safe to call
    /// with `context` and a piece (a pointer and length of readable bytes,
    /// valid for the call) and must not unwind; `output` and `output_len`
    /// must be valid for writes.
    pub fn zuk_codegen_build(
        gen: *const Codegen,
        sink: Sink,
        context: *mut c_void,
        output: *mut *mut u8,
        output_len: *mut usize,
    ) -> i32;

    /// Releases a generator.
    ///
    /// # Safety
    ///
    /// `gen` must come from [`zuk_codegen_new`] and is released once.
    pub fn zuk_codegen_free(gen: *mut Codegen);
}
