//! The fast table family's hash and table rules.
//!
//! The generator lays a fast table out with exactly these functions (its C++
//! twin is `core/shared/include/zuk/fast_hash.hpp`; `docs/fast-hash.md` defines
//! both), so every detail here is fixed: changing any of it makes lookups
//! miss.
//!
//! A key's hash depends only on its [`ZukHash`](crate::ZukHash) encoding,
//! its bytes and their number, so a query hashes like the stored key it
//! compares equal to: `&str` like `&[u8]`, `[u8; N]` like `&[u8]`. Integer,
//! `char` and `bool` keys are hashed from their value, with one multiply.
//! `ZukHash::zuk_fast_hash` is this hash of a value's encoding.

/// The second operand's seed is `seed ^ SEED_MIX`.
pub const SEED_MIX: u64 = 0x243F_6A88_85A3_08D3;
/// The length enters the hash as `len * LENGTH_MIX`.
pub const LENGTH_MIX: u64 = 0x9E37_79B9_7F4A_7C15;
/// Keys per bucket: a table of `n` keys has `ceil(n / LOAD)` pilot words.
pub const LOAD: usize = 5;
/// In a table that ignores ASCII case, a seed with this bit chooses the exact
/// fold ([`fold_word`]) for the hash; without it, as nearly every such table
/// has it, the coarse fold ([`coarse_fold_word`]).
pub const EXACT_FOLD_SEED: u64 = 1 << 63;

/// The 128-bit product of `x` and `y`, its halves folded together.
#[inline(always)]
fn fold_mul(x: u64, y: u64) -> u64 {
    let p = (x as u128) * (y as u128);
    (p as u64) ^ ((p >> 64) as u64)
}

/// Two words in one multiply, mixed first by an invertible Feistel step so
/// that both operands depend on both words.
#[inline(always)]
fn mix_block(x: u64, y: u64) -> u64 {
    let u = x.wrapping_add(y.rotate_left(32));
    fold_mul(u, y ^ u.rotate_left(32))
}

#[inline(always)]
fn length_mix(len: usize) -> u64 {
    (len as u64).wrapping_mul(LENGTH_MIX)
}

/// A key of up to 8 bytes as the little-endian word `v`; it enters both
/// operands, so one multiply suffices. The operands mask `v` with the seed
/// and with the seed rotated by half a word (masks a constant apart would
/// let `v` and `v ^ c` swap operands under every seed); the length goes into
/// the second.
#[inline(always)]
pub(crate) fn hash_word(v: u64, len: usize, seed: u64) -> u64 {
    fold_mul(
        v ^ seed,
        v ^ seed.rotate_left(32) ^ SEED_MIX ^ length_mix(len),
    )
}

/// A key of 9 to 16 bytes as its first and last 8; the length is folded in
/// after the multiply, where no choice of bytes can cancel it.
#[inline(always)]
pub(crate) fn hash_pair(a: u64, b: u64, len: usize, seed: u64) -> u64 {
    mix_block(a ^ seed, b ^ seed ^ SEED_MIX) ^ length_mix(len)
}

#[inline(always)]
fn word64(bytes: &[u8]) -> u64 {
    let mut w = [0u8; 8];
    w.copy_from_slice(&bytes[..8]);
    u64::from_le_bytes(w)
}

#[inline(always)]
fn word32(bytes: &[u8]) -> u64 {
    let mut w = [0u8; 4];
    w.copy_from_slice(&bytes[..4]);
    u32::from_le_bytes(w) as u64
}

/// 0x20 in every byte of `w` that is an ASCII letter, of either case; 0
/// elsewhere. With bit 5 cleared (and bit 7, tested apart), a letter is a
/// byte from `A` to `Z`: two biased sums tell it, and no sum carries into
/// the next byte.
#[inline(always)]
#[must_use]
pub const fn letters(w: u64) -> u64 {
    const ONES: u64 = 0x0101_0101_0101_0101;
    let x = w & (0x5f * ONES);
    let at_least_a = x + (0x80 - b'A' as u64) * ONES;
    let above_z = x + (0x80 - b'Z' as u64 - 1) * ONES;
    ((at_least_a ^ above_z) & !w & (0x80 * ONES)) >> 2
}

/// The bytes of `w` with `A` to `Z` turned into `a` to `z`, every other byte
/// (those from 0x80 up too) as it is.
#[inline(always)]
#[must_use]
pub const fn fold_word(w: u64) -> u64 {
    w | letters(w)
}

/// The bytes of `w` with bit 5 set in every byte that has bit 6 set: `A` to
/// `Z` turned into `a` to `z` in three instructions, but `@`, `[` to `_`
/// and 0xC0 to 0xDF joined with `` ` ``, `{` to DEL and 0xE0 to 0xFF too. The
/// generator gives a table whose keys this joins, although they differ once
/// folded exactly, a seed with [`EXACT_FOLD_SEED`].
#[inline(always)]
#[must_use]
pub const fn coarse_fold_word(w: u64) -> u64 {
    w | ((w >> 1) & 0x2020_2020_2020_2020)
}

/// Whether the words `k` and `q` hold the same bytes but for ASCII case:
/// they may differ only in bit 5, and only where `q` holds a letter. With
/// `f = q | letters(q)` at hand, as a lookup has it for the hash, that is
/// `k | letters(q) == f`.
#[inline(always)]
fn same_folded(k: u64, q: u64) -> bool {
    let l = letters(q);
    k | l == q | l
}

/// `k.eq_ignore_ascii_case(q)`, a word at a time, the words read as the
/// folded hash reads the query's.
#[inline(always)]
#[must_use]
pub fn eq_folded(k: &[u8], q: &[u8]) -> bool {
    let len = q.len();
    if k.len() != len {
        return false;
    }
    if len > 16 {
        // Whole blocks, then the last 16 bytes, which may overlap the last
        // block; `chunks_exact` and the tails need no bounds checks.
        let blocks = k.chunks_exact(16).zip(q.chunks_exact(16));
        for (kb, qb) in blocks.take((len - 1) / 16) {
            if !(same_folded(word64(kb), word64(qb))
                & same_folded(word64(&kb[8..]), word64(&qb[8..])))
            {
                return false;
            }
        }
        let (kt, qt) = (&k[len - 16..], &q[len - 16..]);
        return same_folded(word64(kt), word64(qt))
            & same_folded(word64(&kt[8..]), word64(&qt[8..]));
    }
    if len > 8 {
        return same_folded(word64(k), word64(q))
            & same_folded(word64(&k[len - 8..]), word64(&q[len - 8..]));
    }
    same_folded(short_word(k), short_word(q))
}

/// The lookup in a table that ignores ASCII case, from the query `q` on:
/// `probe` takes the folded hash to the index and bytes of the one key that
/// may match. Within each length class the query's words are loaded once,
/// for the hash and the comparison both, and the stored key's words are read
/// as the query's, without testing its length class again. The seed chooses
/// the fold (a constant in a `static` table, so the test compiles away
/// there). Under the coarse fold a key stored in the query's case matches on
/// the words alone; only another case needs the letters.
#[inline(always)]
pub fn find_folded<'a>(
    q: &[u8],
    seed: u64,
    probe: impl FnOnce(u64) -> Option<(usize, &'a [u8])>,
) -> Option<usize> {
    let exact = seed & EXACT_FOLD_SEED != 0;
    let fold = |w: u64| {
        if exact {
            fold_word(w)
        } else {
            coarse_fold_word(w)
        }
    };
    let same = |k: u64, w: u64| k == w || same_folded(k, w);
    let len = q.len();
    // The classes as the hash has them: up to 8 bytes (4 to 8 from two
    // halves, fewer byte by byte), 9 to 16, more.
    let (index, equal) = if len <= 8 {
        if len >= 4 {
            // Two overlapping halves, as `short_word` reads them.
            let shift = (8 * len as u32).wrapping_sub(32);
            let word = |s: &[u8]| word32(s) | word32(&s[len - 4..]) << shift;
            let v = word(q);
            let (index, k) = probe(hash_word(fold(v), len, seed))?;
            (index, k.len() == len && same(word(k), v))
        } else {
            let v = short_word(q);
            let (index, k) = probe(hash_word(fold(v), len, seed))?;
            (index, k.len() == len && same(short_word(k), v))
        }
    } else if len <= 16 {
        let (a, b) = (word64(q), word64(&q[len - 8..]));
        let (index, k) = probe(hash_pair(fold(a), fold(b), len, seed))?;
        if k.len() != len {
            return None;
        }
        let (ka, kb) = (word64(k), word64(&k[len - 8..]));
        (
            index,
            (ka == a && kb == b) || (same_folded(ka, a) & same_folded(kb, b)),
        )
    } else {
        let (index, k) = probe(hash_bytes_folded(q, seed))?;
        (index, eq_folded(k, q))
    };
    if equal {
        Some(index)
    } else {
        None
    }
}

/// Up to 8 bytes as one little-endian word (0 when empty), from at most two
/// loads.
#[inline(always)]
fn short_word(bytes: &[u8]) -> u64 {
    let len = bytes.len();
    if len >= 4 {
        word32(bytes) | (word32(&bytes[len - 4..]) << (8 * (len - 4)))
    } else if len > 0 {
        (bytes[0] as u64)
            | ((bytes[len / 2] as u64) << (8 * (len / 2)))
            | ((bytes[len - 1] as u64) << (8 * (len - 1)))
    } else {
        0
    }
}

/// The hash of a byte string, and of every key whose encoding it is.
#[inline(always)]
#[must_use]
pub fn hash_bytes(bytes: &[u8], seed: u64) -> u64 {
    hash_words(bytes, seed, |w| w)
}

/// The hash of a text or byte key in a table that ignores ASCII case: the
/// [`hash_bytes`] of its bytes folded word by word as they are read, by the
/// fold that the seed chooses ([`EXACT_FOLD_SEED`]).
#[inline(always)]
#[must_use]
pub fn hash_bytes_folded(bytes: &[u8], seed: u64) -> u64 {
    if seed & EXACT_FOLD_SEED == 0 {
        hash_words(bytes, seed, coarse_fold_word)
    } else {
        hash_words(bytes, seed, fold_word)
    }
}

#[inline(always)]
fn hash_words(bytes: &[u8], seed: u64, fold: impl Fn(u64) -> u64) -> u64 {
    let word64 = |b: &[u8]| fold(word64(b));
    let len = bytes.len();
    if len > 16 {
        // 16 bytes a multiply, the running value chained into the next
        // block; the last 16 bytes, overlapping the previous block, finish.
        let mut acc = seed ^ SEED_MIX;
        for block in bytes.chunks_exact(16).take((len - 1) / 16) {
            acc = mix_block(word64(block) ^ seed, word64(&block[8..]) ^ acc);
        }
        let last = &bytes[len - 16..];
        return mix_block(word64(last) ^ seed, word64(&last[8..]) ^ acc) ^ length_mix(len);
    }
    if len > 8 {
        return hash_pair(word64(bytes), word64(&bytes[len - 8..]), len, seed);
    }
    hash_word(fold(short_word(bytes)), len, seed)
}

/// The hash of a byte string given in pieces: [`hash_bytes`] of their
/// concatenation. This is how keys of types outside this crate are hashed,
/// through their `ZukHash::zuk_hash`; nothing is allocated.
#[derive(Clone, Debug)]
pub(crate) struct Stream {
    seed: u64,
    acc: u64,
    len: usize,
    /// The last block mixed into `acc`: the final 16 bytes may reach back
    /// into it.
    last: [u8; 16],
    /// Bytes not mixed in yet; at most 16 between writes.
    pending: [u8; 32],
    npending: usize,
}

impl Stream {
    #[inline]
    pub(crate) const fn new(seed: u64) -> Stream {
        Stream {
            seed,
            acc: seed ^ SEED_MIX,
            len: 0,
            last: [0; 16],
            pending: [0; 32],
            npending: 0,
        }
    }

    pub(crate) fn write(&mut self, mut msg: &[u8]) {
        self.len = self.len.wrapping_add(msg.len());
        while !msg.is_empty() {
            let take = (self.pending.len() - self.npending).min(msg.len());
            self.pending[self.npending..self.npending + take].copy_from_slice(&msg[..take]);
            self.npending += take;
            msg = &msg[take..];
            // A block is mixed in only once a byte follows it, as in
            // `hash_bytes`: the last 16 bytes finish the hash instead.
            if self.npending > 16 {
                let block = &self.pending[..16];
                self.acc = mix_block(word64(block) ^ self.seed, word64(&block[8..]) ^ self.acc);
                self.last.copy_from_slice(block);
                self.pending.copy_within(16..self.npending, 0);
                self.npending -= 16;
            }
        }
    }

    pub(crate) fn finish(&self) -> u64 {
        if self.len <= 16 {
            return hash_bytes(&self.pending[..self.npending], self.seed);
        }
        // More than 16 bytes: a block was mixed in, and 1 to 16 are pending.
        let mut tail = [0u8; 16];
        let from_last = 16 - self.npending;
        tail[..from_last].copy_from_slice(&self.last[16 - from_last..]);
        tail[from_last..].copy_from_slice(&self.pending[..self.npending]);
        mix_block(word64(&tail) ^ self.seed, word64(&tail[8..]) ^ self.acc) ^ length_mix(self.len)
    }
}

/// The number of pilot words of a table of `n` keys.
#[inline]
#[must_use]
pub const fn bucket_count(n: usize) -> usize {
    (n + LOAD - 1) / LOAD
}

/// The bucket of hash `h` in a table with `buckets` pilot words: the low
/// hash word scaled to `[0, buckets)`.
#[inline(always)]
#[must_use]
pub const fn bucket(h: u64, buckets: u32) -> u32 {
    ((h as u32 as u64 * buckets as u64) >> 32) as u32
}

/// The slot of hash `h` in a table of `n` keys, under its bucket's `pilot`:
/// `h` times the odd multiplier that the pilot's low byte selects, plus the
/// pilot, scaled to `[0, n)` by its top bits.
#[inline(always)]
#[must_use]
pub const fn slot(h: u64, pilot: u64, n: u32) -> u32 {
    let x = h.wrapping_mul(2 * (pilot & 0xff) + 1).wrapping_add(pilot);
    ((x as u128 * n as u128) >> 64) as u32
}

/// The one slot that can hold a key with hash `h`, in a table of `n` entries
/// with these pilot words; `None` for an empty table. Nothing here can panic:
/// the bucket is below `pilots.len()` and the slot below `n` by construction.
#[inline(always)]
#[must_use]
pub fn locate(h: u64, pilots: &[u64], n: usize) -> Option<usize> {
    let pilot = *pilots.get(bucket(h, pilots.len() as u32) as usize)?;
    Some(slot(h, pilot, n as u32) as usize)
}

/// The tag of hash `h`, stored per slot: its low byte.
#[inline(always)]
#[must_use]
pub const fn tag(h: u64) -> u8 {
    h as u8
}
