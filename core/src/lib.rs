//! The C++ core of [Zuk](https://docs.rs/zuk), compiled by this crate's build
//! script and exposed through its C ABI.
//!
//! This crate is an implementation detail of the `zuk_map!`, `zuk_set!`,
//! `zuk_fast_map!` and `zuk_fast_set!` macros and of Zuk's code generators: depend on `zuk` instead. It holds no
//! logic of its own; the declarations mirror `macros/include/zuk/bridge.h`,
//! which also defines the token-buffer format.
#![no_std]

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

/// `*output` holds an output token buffer.
pub const OK: i32 = 0;
/// `*output` holds a panic message as UTF-8.
pub const PANIC: i32 = 1;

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

    /// Releases a buffer returned by [`zuk_expand`].
    ///
    /// # Safety
    ///
    /// `output` and `output_len` must be exactly what one call of
    /// [`zuk_expand`] returned, released once.
    pub fn zuk_free(output: *mut u8, output_len: usize);
}
