//! Keyed hashing shared with the table generator.
//!
//! The generator lays a table out with exactly these functions, so every
//! detail here (byte order, key halves, output split) is fixed: changing any
//! of it makes every lookup miss.

/// SipHash-1-3 with 128-bit output, in streaming form.
///
/// The output depends only on the concatenation of all appended bytes, not on
/// how they were split into [`write`](Hasher::write) calls. At most seven
/// bytes are held back between calls; nothing is allocated.
#[derive(Clone, Debug)]
pub struct Hasher {
    v0: u64,
    v1: u64,
    v2: u64,
    v3: u64,
    /// Pending bytes, little-endian in the low `ntail` bytes.
    tail: u64,
    ntail: usize,
    /// Only the low 8 bits end up in the hash.
    length: usize,
}

#[inline(always)]
fn sip_round(v0: &mut u64, v1: &mut u64, v2: &mut u64, v3: &mut u64) {
    *v0 = v0.wrapping_add(*v1);
    *v1 = v1.rotate_left(13);
    *v1 ^= *v0;
    *v0 = v0.rotate_left(32);
    *v2 = v2.wrapping_add(*v3);
    *v3 = v3.rotate_left(16);
    *v3 ^= *v2;
    *v0 = v0.wrapping_add(*v3);
    *v3 = v3.rotate_left(21);
    *v3 ^= *v0;
    *v2 = v2.wrapping_add(*v1);
    *v1 = v1.rotate_left(17);
    *v1 ^= *v2;
    *v2 = v2.rotate_left(32);
}

/// Reads up to 8 bytes as a little-endian number.
#[inline(always)]
fn load_le(bytes: &[u8]) -> u64 {
    let mut out = 0u64;
    for (i, &b) in bytes.iter().enumerate() {
        out |= (b as u64) << (8 * i);
    }
    out
}

impl Hasher {
    /// Creates a hasher from the two key halves.
    #[inline]
    pub const fn new(k0: u64, k1: u64) -> Hasher {
        Hasher {
            v0: k0 ^ 0x736f_6d65_7073_6575,
            // The 128-bit output mode flips 0xee into the second constant.
            v1: k1 ^ 0x646f_7261_6e64_6f83,
            v2: k0 ^ 0x6c79_6765_6e65_7261,
            v3: k1 ^ 0x7465_6462_7974_6573,
            tail: 0,
            ntail: 0,
            length: 0,
        }
    }

    #[inline(always)]
    fn compress(&mut self, m: u64) {
        self.v3 ^= m;
        sip_round(&mut self.v0, &mut self.v1, &mut self.v2, &mut self.v3);
        self.v0 ^= m;
    }

    #[inline(always)]
    fn rounds3(&mut self) {
        for _ in 0..3 {
            sip_round(&mut self.v0, &mut self.v1, &mut self.v2, &mut self.v3);
        }
    }

    /// Appends bytes to the message.
    #[inline]
    pub fn write(&mut self, msg: &[u8]) {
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
            self.tail |= load_le(head) << (8 * self.ntail);
            if take < needed {
                self.ntail += take;
                return;
            }
            let m = self.tail;
            self.compress(m);
            self.tail = 0;
            self.ntail = 0;
            msg = rest;
        }
        let mut words = msg.chunks_exact(8);
        for word in &mut words {
            let mut buf = [0u8; 8];
            buf.copy_from_slice(word);
            self.compress(u64::from_le_bytes(buf));
        }
        let rest = words.remainder();
        self.tail = load_le(rest);
        self.ntail = rest.len();
    }

    /// Finishes the hash into its two 64-bit output words `(h1, h2)`.
    #[inline]
    #[must_use]
    pub fn finish128(mut self) -> (u64, u64) {
        let last = ((self.length as u64 & 0xff) << 56) | self.tail;
        self.compress(last);
        self.v2 ^= 0xee;
        self.rounds3();
        let h1 = self.v0 ^ self.v1 ^ self.v2 ^ self.v3;
        self.v1 ^= 0xdd;
        self.rounds3();
        let h2 = self.v0 ^ self.v1 ^ self.v2 ^ self.v3;
        (h1, h2)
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
}

impl ZukHash for str {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        state.write(self.as_bytes());
    }
}

impl ZukHash for [u8] {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        state.write(self);
    }
}

impl<const N: usize> ZukHash for [u8; N] {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        state.write(self);
    }
}

macro_rules! int_zuk_hash {
    ($($t:ty)*) => {$(
        impl ZukHash for $t {
            #[inline]
            fn zuk_hash(&self, state: &mut Hasher) {
                state.write(&self.to_le_bytes());
            }
        }
    )*};
}

int_zuk_hash!(u8 u16 u32 u64 u128 i8 i16 i32 i64 i128);

impl ZukHash for bool {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        state.write(&[*self as u8]);
    }
}

impl ZukHash for char {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        state.write(&(*self as u32).to_le_bytes());
    }
}

impl<T: ?Sized + ZukHash> ZukHash for &T {
    #[inline]
    fn zuk_hash(&self, state: &mut Hasher) {
        (**self).zuk_hash(state);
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
#[inline]
#[must_use]
pub fn hash<T: ?Sized + ZukHash>(key: &T, hash_key: u64) -> Hashes {
    let mut state = Hasher::new(0, hash_key);
    key.zuk_hash(&mut state);
    let (h1, h2) = state.finish128();
    Hashes {
        g: (h1 >> 32) as u32,
        f1: h1 as u32,
        f2: h2 as u32,
    }
}

/// `d2 + f1 * d1 + f2` in wrapping 32-bit arithmetic; the caller reduces it
/// modulo the table length.
#[inline]
#[must_use]
pub const fn displace(f1: u32, f2: u32, d1: u32, d2: u32) -> u32 {
    d2.wrapping_add(f1.wrapping_mul(d1)).wrapping_add(f2)
}
