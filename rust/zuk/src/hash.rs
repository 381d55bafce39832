//! Keyed hashing shared with the table generator.
//!
//! The generator lays a table out with exactly these functions, so every
//! detail here (byte order, key halves, output split) is fixed: changing any
//! of it makes every lookup miss. The fast tables' hash of the same
//! encodings is in `fast_hash.rs`.

use crate::fast_hash;

/// The four SipHash state words.
#[derive(Clone, Copy, Debug)]
struct State {
    v0: u64,
    v1: u64,
    v2: u64,
    v3: u64,
}

impl State {
    #[inline(always)]
    const fn new(k0: u64, k1: u64) -> State {
        State {
            v0: k0 ^ 0x736f_6d65_7073_6575,
            // The 128-bit output mode flips 0xee into the second constant.
            v1: k1 ^ 0x646f_7261_6e64_6f83,
            v2: k0 ^ 0x6c79_6765_6e65_7261,
            v3: k1 ^ 0x7465_6462_7974_6573,
        }
    }

    #[inline(always)]
    fn round(&mut self) {
        self.v0 = self.v0.wrapping_add(self.v1);
        self.v1 = self.v1.rotate_left(13);
        self.v1 ^= self.v0;
        self.v0 = self.v0.rotate_left(32);
        self.v2 = self.v2.wrapping_add(self.v3);
        self.v3 = self.v3.rotate_left(16);
        self.v3 ^= self.v2;
        self.v0 = self.v0.wrapping_add(self.v3);
        self.v3 = self.v3.rotate_left(21);
        self.v3 ^= self.v0;
        self.v2 = self.v2.wrapping_add(self.v1);
        self.v1 = self.v1.rotate_left(17);
        self.v1 ^= self.v2;
        self.v2 = self.v2.rotate_left(32);
    }

    #[inline(always)]
    fn compress(&mut self, m: u64) {
        self.v3 ^= m;
        self.round();
        self.v0 ^= m;
    }

    /// Compresses the last word (which carries the length byte) and
    /// finishes into `(h1, h2)`.
    #[inline(always)]
    fn finish(mut self, last: u64) -> (u64, u64) {
        self.compress(last);
        self.v2 ^= 0xee;
        self.round();
        self.round();
        self.round();
        let h1 = self.v0 ^ self.v1 ^ self.v2 ^ self.v3;
        self.v1 ^= 0xdd;
        self.round();
        self.round();
        self.round();
        let h2 = self.v0 ^ self.v1 ^ self.v2 ^ self.v3;
        (h1, h2)
    }
}

/// The last message word: the bytes after the last full word, below the
/// message length modulo 256.
#[inline(always)]
fn last_word(len: usize, tail: u64) -> u64 {
    ((len as u64) << 56) | tail
}

/// Eight bytes as a little-endian number; `word` always has eight.
#[inline(always)]
fn le64(word: &[u8]) -> u64 {
    match word.try_into() {
        Ok(bytes) => u64::from_le_bytes(bytes),
        Err(_) => 0,
    }
}

/// Four bytes as a little-endian number; `word` always has four.
#[inline(always)]
fn le32(word: &[u8]) -> u32 {
    match word.try_into() {
        Ok(bytes) => u32::from_le_bytes(bytes),
        Err(_) => 0,
    }
}

/// Fewer than 8 bytes as a little-endian number, in at most three loads.
#[inline(always)]
fn le_tail(bytes: &[u8]) -> u64 {
    let n = bytes.len();
    debug_assert!(n < 8);
    if n >= 4 {
        // Two overlapping halves; the shared bytes land in the same place.
        let lo = le32(&bytes[..4]) as u64;
        let hi = le32(&bytes[n - 4..]) as u64;
        lo | (hi << (8 * (n - 4)))
    } else if n > 0 {
        (bytes[0] as u64)
            | ((bytes[n / 2] as u64) << (8 * (n / 2)))
            | ((bytes[n - 1] as u64) << (8 * (n - 1)))
    } else {
        0
    }
}

/// SipHash-1-3/128 of `msg` in one pass: what a [`Hasher`] given `msg` in
/// one or more writes finishes with.
#[inline(always)]
pub(crate) fn hash_bytes(k0: u64, k1: u64, msg: &[u8]) -> (u64, u64) {
    let len = msg.len();
    let mut state = State::new(k0, k1);
    let tail = if len >= 8 {
        let mut words = msg.chunks_exact(8);
        for word in &mut words {
            state.compress(le64(word));
        }
        // The tail bytes are the top of the last eight: one load, no
        // branch on how many there are.
        let r = len % 8;
        let last = le64(&msg[len - 8..]);
        if r == 0 {
            0
        } else {
            last >> (64 - 8 * r)
        }
    } else {
        le_tail(msg)
    };
    state.finish(last_word(len, tail))
}

/// SipHash-1-3/128 of a message known to be `W` full words and then
/// `tail_len` bytes in `tail`.
#[inline(always)]
fn hash_words<const W: usize>(
    k0: u64,
    k1: u64,
    words: [u64; W],
    tail: u64,
    tail_len: usize,
) -> (u64, u64) {
    let mut state = State::new(k0, k1);
    for word in words {
        state.compress(word);
    }
    state.finish(last_word(8 * W + tail_len, tail))
}

/// SipHash-1-3 with 128-bit output, in streaming form.
///
/// The output depends only on the concatenation of all appended bytes, not on
/// how they were split into [`write`](Hasher::write) calls. At most seven
/// bytes are held back between calls; nothing is allocated.
///
/// Lookups of the standard key types do not come here: their encodings have
/// one piece of known length, which `ZukHash::zuk_hash128` hashes in one
/// pass with the same result. This form serves impls outside this crate.
#[derive(Clone, Debug)]
pub struct Hasher {
    sink: Sink,
}

/// What a hasher computes: SipHash, or (for the fast tables' lookups of
/// types outside this crate) the fast family's hash.
#[derive(Clone, Debug)]
enum Sink {
    Sip(SipStream),
    Fast(fast_hash::Stream),
}

#[derive(Clone, Debug)]
struct SipStream {
    state: State,
    /// Pending bytes, little-endian in the low `ntail` bytes.
    tail: u64,
    ntail: usize,
    /// Only the low 8 bits end up in the hash.
    length: usize,
}

impl SipStream {
    #[inline]
    fn write(&mut self, msg: &[u8]) {
        self.length = self.length.wrapping_add(msg.len());
        let mut msg = msg;
        if self.ntail != 0 {
            let needed = 8 - self.ntail;
            let take = if msg.len() < needed {
                msg.len()
            } else {
                needed
            };
            let (head, rest) = msg.split_at(take);
            self.tail |= le_tail(head) << (8 * self.ntail);
            if take < needed {
                self.ntail += take;
                return;
            }
            let m = self.tail;
            self.state.compress(m);
            self.tail = 0;
            self.ntail = 0;
            msg = rest;
        }
        let mut words = msg.chunks_exact(8);
        for word in &mut words {
            self.state.compress(le64(word));
        }
        let rest = words.remainder();
        self.tail = le_tail(rest);
        self.ntail = rest.len();
    }
}

impl Hasher {
    /// Creates a hasher from the two key halves.
    #[inline]
    pub const fn new(k0: u64, k1: u64) -> Hasher {
        Hasher {
            sink: Sink::Sip(SipStream {
                state: State::new(k0, k1),
                tail: 0,
                ntail: 0,
                length: 0,
            }),
        }
    }

    /// A hasher that computes the fast tables' hash under `seed`.
    #[inline]
    pub(crate) const fn fast(seed: u64) -> Hasher {
        Hasher {
            sink: Sink::Fast(fast_hash::Stream::new(seed)),
        }
    }

    /// Appends bytes to the message.
    #[inline]
    pub fn write(&mut self, msg: &[u8]) {
        match &mut self.sink {
            Sink::Sip(s) => s.write(msg),
            Sink::Fast(f) => f.write(msg),
        }
    }

    /// Finishes the hash into its two 64-bit output words `(h1, h2)`.
    #[inline(always)]
    #[must_use]
    pub fn finish128(self) -> (u64, u64) {
        match self.sink {
            Sink::Sip(s) => s.state.finish(last_word(s.length, s.tail)),
            Sink::Fast(f) => (f.finish(), 0),
        }
    }

    /// The fast hash of the message, from a hasher made by [`Hasher::fast`].
    #[inline]
    pub(crate) fn finish_fast(self) -> u64 {
        self.finish128().0
    }
}

/// A type whose values can be looked up in a table.
///
/// `zuk_hash` appends the value's byte encoding to the hasher. Encodings
/// carry no type tag and no length, so values of different types with the
/// same bytes hash alike: `"a"`, `b"a"`, `[97u8]` and `97u8` are one
/// encoding, as are `'a'` and `97u32`.
///
/// | type | bytes |
/// |---|---|
/// | `str` | its UTF-8 bytes |
/// | `[u8]`, `[u8; N]` | the bytes |
/// | `char` | the scalar value as a little-endian `u32` |
/// | `u8`..`u128`, `i8`..`i128` | little-endian, two's complement |
/// | `bool` | one byte, 1 or 0 |
/// | `&T` | the encoding of `T` |
///
/// `usize` and `isize` are deliberately absent: their width depends on the
/// target, and the tables are built on the host.
pub trait ZukHash {
    /// Appends the encoding of `self` to `state`.
    fn zuk_hash(&self, state: &mut Hasher);

    /// What `Hasher::new(k0, k1)` finishes with after `zuk_hash(self)`.
    /// The impls here compute it in one pass over the encoding; there is no
    /// reason to override it elsewhere.
    #[doc(hidden)]
    #[inline(always)]
    fn zuk_hash128(&self, k0: u64, k1: u64) -> (u64, u64) {
        let mut state = Hasher::new(k0, k1);
        self.zuk_hash(&mut state);
        state.finish128()
    }

    /// The fast tables' hash of the encoding under `seed`
    /// (`zuk::fast_hash::hash_bytes` of the bytes `zuk_hash` appends). The
    /// impls here compute it from the value directly; there is no reason to
    /// override it elsewhere.
    #[doc(hidden)]
    #[inline(always)]
    fn zuk_fast_hash(&self, seed: u64) -> u64 {
        let mut state = Hasher::fast(seed);
        self.zuk_hash(&mut state);
        state.finish_fast()
    }

    /// The value's bytes, for the text and byte types here, whose equality
    /// with a text or byte-slice key is the equality of these bytes; `None`
    /// for every other type. The fast tables compare such queries inline;
    /// there is no reason to override it elsewhere.
    #[doc(hidden)]
    #[inline(always)]
    fn zuk_bytes(&self) -> Option<&[u8]> {
        None
    }
}

impl ZukHash for str {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        state.write(self.as_bytes());
    }

    #[inline(always)]
    fn zuk_hash128(&self, k0: u64, k1: u64) -> (u64, u64) {
        hash_bytes(k0, k1, self.as_bytes())
    }

    #[inline(always)]
    fn zuk_fast_hash(&self, seed: u64) -> u64 {
        fast_hash::hash_bytes(self.as_bytes(), seed)
    }

    #[inline(always)]
    fn zuk_bytes(&self) -> Option<&[u8]> {
        Some(self.as_bytes())
    }
}

impl ZukHash for [u8] {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        state.write(self);
    }

    #[inline(always)]
    fn zuk_hash128(&self, k0: u64, k1: u64) -> (u64, u64) {
        hash_bytes(k0, k1, self)
    }

    #[inline(always)]
    fn zuk_fast_hash(&self, seed: u64) -> u64 {
        fast_hash::hash_bytes(self, seed)
    }

    #[inline(always)]
    fn zuk_bytes(&self) -> Option<&[u8]> {
        Some(self)
    }
}

impl<const N: usize> ZukHash for [u8; N] {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        state.write(self);
    }

    #[inline(always)]
    fn zuk_hash128(&self, k0: u64, k1: u64) -> (u64, u64) {
        hash_bytes(k0, k1, self)
    }

    #[inline(always)]
    fn zuk_fast_hash(&self, seed: u64) -> u64 {
        fast_hash::hash_bytes(self, seed)
    }

    #[inline(always)]
    fn zuk_bytes(&self) -> Option<&[u8]> {
        Some(self)
    }
}

/// Integers that fit the last message word: `$u` is the unsigned type of
/// the same width, for the two's complement bytes.
macro_rules! short_int_zuk_hash {
    ($($t:ty => $u:ty),*) => {$(
        impl ZukHash for $t {
            #[inline]
            fn zuk_hash(&self, state: &mut Hasher) {
                state.write(&self.to_le_bytes());
            }

            #[inline(always)]
            fn zuk_hash128(&self, k0: u64, k1: u64) -> (u64, u64) {
                hash_words::<0>(k0, k1, [], *self as $u as u64, core::mem::size_of::<$t>())
            }

            #[inline(always)]
            fn zuk_fast_hash(&self, seed: u64) -> u64 {
                fast_hash::hash_word(*self as $u as u64, core::mem::size_of::<$t>(), seed)
            }
        }
    )*};
}

short_int_zuk_hash!(u8 => u8, i8 => u8, u16 => u16, i16 => u16, u32 => u32, i32 => u32);

macro_rules! long_int_zuk_hash {
    ($($t:ty => $u:ty),*) => {$(
        impl ZukHash for $t {
            #[inline]
            fn zuk_hash(&self, state: &mut Hasher) {
                state.write(&self.to_le_bytes());
            }

            #[inline(always)]
            fn zuk_hash128(&self, k0: u64, k1: u64) -> (u64, u64) {
                let v = *self as $u;
                let lo = v as u64;
                let hi = (v >> 32 >> 32) as u64;
                if core::mem::size_of::<$t>() == 8 {
                    hash_words::<1>(k0, k1, [lo], 0, 0)
                } else {
                    hash_words::<2>(k0, k1, [lo, hi], 0, 0)
                }
            }

            #[inline(always)]
            fn zuk_fast_hash(&self, seed: u64) -> u64 {
                let v = *self as $u;
                if core::mem::size_of::<$t>() == 8 {
                    fast_hash::hash_word(v as u64, 8, seed)
                } else {
                    fast_hash::hash_pair(v as u64, (v >> 32 >> 32) as u64, 16, seed)
                }
            }
        }
    )*};
}

long_int_zuk_hash!(u64 => u64, i64 => u64, u128 => u128, i128 => u128);

impl ZukHash for bool {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        state.write(&[*self as u8]);
    }

    #[inline(always)]
    fn zuk_hash128(&self, k0: u64, k1: u64) -> (u64, u64) {
        hash_words::<0>(k0, k1, [], *self as u64, 1)
    }

    #[inline(always)]
    fn zuk_fast_hash(&self, seed: u64) -> u64 {
        fast_hash::hash_word(*self as u64, 1, seed)
    }
}

impl ZukHash for char {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        state.write(&(*self as u32).to_le_bytes());
    }

    #[inline(always)]
    fn zuk_hash128(&self, k0: u64, k1: u64) -> (u64, u64) {
        hash_words::<0>(k0, k1, [], *self as u64, 4)
    }

    #[inline(always)]
    fn zuk_fast_hash(&self, seed: u64) -> u64 {
        fast_hash::hash_word(*self as u64, 4, seed)
    }
}

impl<T: ?Sized + ZukHash> ZukHash for &T {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        (**self).zuk_hash(state);
    }

    #[inline(always)]
    fn zuk_hash128(&self, k0: u64, k1: u64) -> (u64, u64) {
        (**self).zuk_hash128(k0, k1)
    }

    #[inline(always)]
    fn zuk_fast_hash(&self, seed: u64) -> u64 {
        (**self).zuk_fast_hash(seed)
    }

    #[inline(always)]
    fn zuk_bytes(&self) -> Option<&[u8]> {
        (**self).zuk_bytes()
    }
}

/// The three hash words of one key under one hash key.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
pub struct Hashes {
    /// Selects the key's displacement pair.
    pub g: u32,
    /// Multiplied by the first displacement.
    pub f1: u32,
    /// Added to the displacement.
    pub f2: u32,
}

/// Hashes `key` under the table's `hash_key`.
///
/// SipHash-1-3 keyed with `k0 = 0`, `k1 = hash_key`; `g` is the upper half of
/// the first output word, `f1` its lower half, `f2` the lower half of the
/// second word.
#[inline(always)]
#[must_use]
pub fn hash<T: ?Sized + ZukHash>(key: &T, hash_key: u64) -> Hashes {
    let (h1, h2) = key.zuk_hash128(0, hash_key);
    Hashes {
        g: (h1 >> 32) as u32,
        f1: h1 as u32,
        f2: h2 as u32,
    }
}

/// `d2 + f1 * d1 + f2` in wrapping 32-bit arithmetic; the caller reduces it
/// modulo the table length.
#[inline(always)]
#[must_use]
pub const fn displace(f1: u32, f2: u32, d1: u32, d2: u32) -> u32 {
    d2.wrapping_add(f1.wrapping_mul(d1)).wrapping_add(f2)
}
