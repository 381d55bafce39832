//! The compiler-facing shim behind `zuk::zuk_map!`, `zuk::zuk_set!`,
//! `zuk::zuk_fast_map!`, `zuk::zuk_fast_set!`, `zuk::zuk_ordered_map!` and
//! `zuk::zuk_ordered_set!`.
//!
//! Depend on [`zuk`](https://docs.rs/zuk) instead: it re-exports the macros
//! with their documentation and provides the `Map`, `Set`, `FastMap`,
//! `FastSet`, `OrderedMap` and `OrderedSet` types that their expansions
//! build, and the expansions name it as `zuk`. The
//! registrations here are not meant to be invoked directly.
//!
//! Every registration flattens its input into the token buffer of the C ABI
//! (`core/macros/include/zuk/bridge.h`), lets the C++ core expand it, and rebuilds
//! the tokens that come back. The input trees are kept in pre-order so that
//! the core can hand the user's own tokens back (`COPY k`) and put new tokens
//! at their spans (handle k+1). Both walks keep their own stack: the compiler
//! can pass input nested far deeper than our stack would take.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::fmt;
use std::io::Write;

use zuk_core::record::{COPY, END, GROUP, IDENT, LITERAL, PUNCT, U32, U64};
use zuk_core::{
    zuk_expand, zuk_free, MODE_DERIVE_FAST_MAP, MODE_DERIVE_FAST_SET, MODE_DERIVE_MAP,
    MODE_DERIVE_ORDERED_MAP, MODE_DERIVE_ORDERED_SET, MODE_DERIVE_SET, MODE_FAST_MAP,
    MODE_FAST_SET, MODE_MAP, MODE_ORDERED_MAP, MODE_ORDERED_SET, MODE_SET,
};

// The compiler builds its registration table in this order. The registrations
// are hidden from this crate's own documentation only (`cfg(doc)`): zuk
// re-exports them with its documentation, and older rustdoc (1.63 among them)
// drops a re-export of an item that is hidden where it is defined.

#[cfg_attr(doc, doc(hidden))]
#[proc_macro_derive(_expr_shim_zuk_map)]
pub fn _expr_shim_zuk_map(input: TokenStream) -> TokenStream {
    expand(MODE_DERIVE_MAP, input)
}

#[cfg_attr(doc, doc(hidden))]
#[proc_macro]
pub fn expr_shim_zuk_map(input: TokenStream) -> TokenStream {
    expand(MODE_MAP, input)
}

#[cfg_attr(doc, doc(hidden))]
#[proc_macro_derive(_expr_shim_zuk_set)]
pub fn _expr_shim_zuk_set(input: TokenStream) -> TokenStream {
    expand(MODE_DERIVE_SET, input)
}

#[cfg_attr(doc, doc(hidden))]
#[proc_macro]
pub fn expr_shim_zuk_set(input: TokenStream) -> TokenStream {
    expand(MODE_SET, input)
}

#[cfg_attr(doc, doc(hidden))]
#[proc_macro_derive(_expr_shim_zuk_fast_map)]
pub fn _expr_shim_zuk_fast_map(input: TokenStream) -> TokenStream {
    expand(MODE_DERIVE_FAST_MAP, input)
}

#[cfg_attr(doc, doc(hidden))]
#[proc_macro]
pub fn expr_shim_zuk_fast_map(input: TokenStream) -> TokenStream {
    expand(MODE_FAST_MAP, input)
}

#[cfg_attr(doc, doc(hidden))]
#[proc_macro_derive(_expr_shim_zuk_fast_set)]
pub fn _expr_shim_zuk_fast_set(input: TokenStream) -> TokenStream {
    expand(MODE_DERIVE_FAST_SET, input)
}

#[cfg_attr(doc, doc(hidden))]
#[proc_macro]
pub fn expr_shim_zuk_fast_set(input: TokenStream) -> TokenStream {
    expand(MODE_FAST_SET, input)
}

#[cfg_attr(doc, doc(hidden))]
#[proc_macro_derive(_expr_shim_zuk_ordered_map)]
pub fn _expr_shim_zuk_ordered_map(input: TokenStream) -> TokenStream {
    expand(MODE_DERIVE_ORDERED_MAP, input)
}

#[cfg_attr(doc, doc(hidden))]
#[proc_macro]
pub fn expr_shim_zuk_ordered_map(input: TokenStream) -> TokenStream {
    expand(MODE_ORDERED_MAP, input)
}

#[cfg_attr(doc, doc(hidden))]
#[proc_macro_derive(_expr_shim_zuk_ordered_set)]
pub fn _expr_shim_zuk_ordered_set(input: TokenStream) -> TokenStream {
    expand(MODE_DERIVE_ORDERED_SET, input)
}

#[cfg_attr(doc, doc(hidden))]
#[proc_macro]
pub fn expr_shim_zuk_ordered_set(input: TokenStream) -> TokenStream {
    expand(MODE_ORDERED_SET, input)
}

fn expand(mode: u32, input: TokenStream) -> TokenStream {
    let mut buf = Vec::new();
    let mut trees = Vec::new();
    write_input(input, &mut buf, &mut trees);

    let mut output = Output {
        ptr: std::ptr::null_mut(),
        len: 0,
    };
    // SAFETY: the input pointer and length describe `buf`; the core writes an
    // allocation of its own to `output`, released by `Output::drop`.
    let status = unsafe {
        zuk_expand(
            mode,
            buf.as_ptr(),
            buf.len(),
            &mut output.ptr,
            &mut output.len,
        )
    };
    if status != zuk_core::OK {
        let message = String::from_utf8_lossy(output.bytes()).into_owned();
        drop(output);
        panic!("{}", message);
    }
    read_output(output.bytes(), &trees)
}

// Pre-order records; every tree is kept in `trees` at its number.
fn write_input(input: TokenStream, buf: &mut Vec<u8>, trees: &mut Vec<TokenTree>) {
    let mut stack = vec![input.into_iter()];
    while let Some(top) = stack.last_mut() {
        let tree = match top.next() {
            Some(tree) => tree,
            None => {
                stack.pop();
                if !stack.is_empty() {
                    buf.push(END);
                }
                continue;
            }
        };
        match &tree {
            TokenTree::Group(g) => {
                let delimiter = match g.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                };
                buf.extend_from_slice(&[GROUP, delimiter]);
                stack.push(g.stream().into_iter());
            }
            TokenTree::Ident(i) => write_text(buf, IDENT, i),
            TokenTree::Punct(p) => {
                let spacing = match p.spacing() {
                    Spacing::Joint => 0,
                    Spacing::Alone => 1,
                };
                buf.extend_from_slice(&[PUNCT, p.as_char() as u8, spacing]);
            }
            TokenTree::Literal(l) => write_text(buf, LITERAL, l),
        }
        trees.push(tree);
    }
}

// The token's text form, printed straight into the buffer after its length.
fn write_text(buf: &mut Vec<u8>, tag: u8, token: &dyn fmt::Display) {
    buf.push(tag);
    let at = buf.len();
    buf.extend_from_slice(&[0; 4]);
    write!(buf, "{}", token).expect("write to a Vec");
    let len = u32::try_from(buf.len() - at - 4).expect("token text longer than 4 GiB");
    buf[at..at + 4].copy_from_slice(&len.to_le_bytes());
}

fn read_output(buf: &[u8], trees: &[TokenTree]) -> TokenStream {
    let call_site = Span::call_site();
    let span = |handle: u32| match handle {
        0 => call_site,
        k => trees[k as usize - 1].span(),
    };
    let mut r = Reader { buf, pos: 0 };
    // The trees of every open level, one level after the other, so that a
    // group costs no list of its own; each open group has its delimiter,
    // span and the index where its trees begin.
    let mut current: Vec<TokenTree> = Vec::new();
    let mut open: Vec<(Delimiter, Span, usize)> = Vec::new();
    while r.pos < buf.len() {
        match r.u8() {
            GROUP => {
                let delimiter = match r.u8() {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    _ => Delimiter::None,
                };
                let s = span(r.u32());
                open.push((delimiter, s, current.len()));
            }
            END => {
                let (delimiter, s, start) = open.pop().expect("internal error: unbalanced END");
                let mut group = Group::new(delimiter, current.drain(start..).collect());
                group.set_span(s);
                current.push(group.into());
            }
            IDENT => {
                let s = span(r.u32());
                let text = r.text();
                let ident = match text.strip_prefix("r#") {
                    Some(name) => Ident::new_raw(name, s),
                    None => Ident::new(text, s),
                };
                current.push(ident.into());
            }
            PUNCT => {
                let ch = r.u8() as char;
                let spacing = if r.u8() == 0 {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span(r.u32()));
                current.push(punct.into());
            }
            LITERAL => {
                let s = span(r.u32());
                let text = r.text();
                let mut literal: Literal = text
                    .parse()
                    .unwrap_or_else(|_| panic!("internal error: bad literal {}", text));
                literal.set_span(s);
                current.push(literal.into());
            }
            U32 => {
                let s = span(r.u32());
                let mut literal = Literal::u32_suffixed(r.u32());
                literal.set_span(s);
                current.push(literal.into());
            }
            U64 => {
                let s = span(r.u32());
                let mut literal = Literal::u64_suffixed(r.u64());
                literal.set_span(s);
                current.push(literal.into());
            }
            COPY => current.push(trees[r.u32() as usize].clone()),
            tag => panic!("internal error: bad output record {}", tag),
        }
    }
    assert!(open.is_empty(), "internal error: unclosed group in output");
    current.into_iter().collect()
}

struct Reader<'a> {
    buf: &'a [u8],
    pos: usize,
}

impl<'a> Reader<'a> {
    fn u8(&mut self) -> u8 {
        self.pos += 1;
        self.buf[self.pos - 1]
    }

    fn u32(&mut self) -> u32 {
        let b = &self.buf[self.pos..self.pos + 4];
        self.pos += 4;
        u32::from_le_bytes([b[0], b[1], b[2], b[3]])
    }

    fn u64(&mut self) -> u64 {
        let low = self.u32() as u64;
        low | (self.u32() as u64) << 32
    }

    fn text(&mut self) -> &'a str {
        let len = self.u32() as usize;
        let bytes = &self.buf[self.pos..self.pos + len];
        self.pos += len;
        std::str::from_utf8(bytes).expect("internal error: token text is not UTF-8")
    }
}

// The core's output allocation.
struct Output {
    ptr: *mut u8,
    len: usize,
}

impl Output {
    fn bytes(&self) -> &[u8] {
        if self.ptr.is_null() {
            return &[];
        }
        // SAFETY: the core handed over `len` initialised bytes at `ptr`,
        // valid until zuk_free.
        unsafe { std::slice::from_raw_parts(self.ptr, self.len) }
    }
}

impl Drop for Output {
    fn drop(&mut self) {
        if !self.ptr.is_null() {
            // SAFETY: allocated by zuk_expand and released exactly once.
            unsafe { zuk_free(self.ptr, self.len) }
        }
    }
}
