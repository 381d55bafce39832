use zuk::{displace, hash, Hasher, Hashes, ZukHash};

fn finish(parts: &[&[u8]], k1: u64) -> (u64, u64) {
    let mut h = Hasher::new(0, k1);
    for p in parts {
        h.write(p);
    }
    h.finish128()
}

#[test]
fn reference_vectors() {
    let empty: &[u8] = &[];
    assert_eq!(finish(&[], 0), (0x2134935d61d9b40d, 0xb91c5ed031fb3303));
    assert_eq!(
        hash(empty, 0),
        Hashes {
            g: 557093725,
            f1: 1641657357,
            f2: 838546179
        }
    );
    assert_eq!(
        finish(&[b"abc"], 3213172566270843353),
        (0x12cb2f29975884a5, 0x10acf7995d176d68)
    );
    assert_eq!(
        hash("abc", 3213172566270843353),
        Hashes {
            g: 315305769,
            f1: 2539160741,
            f2: 1561816424
        }
    );
    // Swapped key halves must not pass.
    let mut swapped = Hasher::new(3213172566270843353, 0);
    swapped.write(b"abc");
    assert_eq!((swapped.finish128().0 >> 32) as u32, 2727991176);
}

#[test]
fn split_appends_match_one_append() {
    // Lengths around the 8-byte word and the 256-byte length wrap.
    let data: Vec<u8> = (0..300u32).map(|i| (i * 7 + 3) as u8).collect();
    for &len in &[0usize, 1, 7, 8, 9, 15, 16, 17, 255, 256, 257, 300] {
        let msg = &data[..len];
        let whole = finish(&[msg], 0x0123_4567_89ab_cdef);
        for cut in 0..=len.min(20) {
            let (a, rest) = msg.split_at(cut);
            let (b, c) = rest.split_at(rest.len() / 2);
            assert_eq!(
                finish(&[a, b, c], 0x0123_4567_89ab_cdef),
                whole,
                "len {len} cut {cut}"
            );
        }
        let bytewise: Vec<&[u8]> = msg.chunks(1).collect();
        assert_eq!(
            finish(&bytewise, 0x0123_4567_89ab_cdef),
            whole,
            "len {len} bytewise"
        );
    }
    // Full words plus a length that wraps past 255 in the last word.
    assert_eq!(
        finish(&[&data], 0x0123_4567_89ab_cdef),
        (0xb521ca6f09d73873, 0x5c78a0104071ff20)
    );
    assert_eq!(hash("ab", 99), {
        let mut h = Hasher::new(0, 99);
        "a".zuk_hash(&mut h);
        "b".zuk_hash(&mut h);
        let (h1, h2) = h.finish128();
        Hashes {
            g: (h1 >> 32) as u32,
            f1: h1 as u32,
            f2: h2 as u32,
        }
    });
}

/// Whether two values hash alike under a few hash keys.
fn same_hash<A: ?Sized + ZukHash, B: ?Sized + ZukHash>(a: &A, b: &B) -> bool {
    [0u64, 1, 3213172566270843353, u64::MAX]
        .iter()
        .all(|&k| hash(a, k) == hash(b, k))
}

#[test]
fn encodings() {
    let bytes = |b: &'static [u8]| b;
    // Untagged: equal bytes mean equal hashes across types.
    assert!(same_hash("a", bytes(b"a")));
    assert!(same_hash("a", &97u8));
    assert!(same_hash("a", &[97u8]));
    assert!(same_hash("a", b"a"));
    assert!(same_hash(&'a', &97u32));
    assert!(same_hash(&'\u{e9}', bytes(&[0xe9, 0, 0, 0])));
    assert!(same_hash(&'\u{1F600}', &0x1F600u32));
    assert!(same_hash(&true, &1u8));
    assert!(same_hash(&false, &0u8));
    assert!(same_hash("", bytes(b"")));
    assert!(same_hash("", &[0u8; 0]));
    // Little-endian, two's complement.
    assert!(same_hash(&-1i32, &u32::MAX));
    assert!(same_hash(&-1i32, bytes(&[0xff; 4])));
    assert!(same_hash(&0x0102u16, bytes(&[2, 1])));
    assert!(same_hash(
        &0x0102_0304_0506_0708u64,
        bytes(&[8, 7, 6, 5, 4, 3, 2, 1])
    ));
    assert!(same_hash(&-2i64, &(u64::MAX - 1)));
    assert!(same_hash(
        &1u128,
        bytes(&[1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0])
    ));
    assert!(same_hash(
        &i128::MIN,
        bytes(&[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80])
    ));
    assert!(same_hash(&-128i8, &0x80u8));
    assert!(same_hash(&-2i16, &0xfffeu16));
    // References forward.
    assert!(same_hash(&&&"xy", "xy"));
    // Width matters: no zero-extension.
    assert!(!same_hash(&1u16, &1u8));
    assert!(!same_hash(&1u32, &1u64));
}

#[test]
fn displace_wraps() {
    assert_eq!(displace(0xFFFF_FFFF, 1, 1, 0), 0);
    assert_eq!(displace(0x8000_0000, 0, 2, 0), 0);
    assert_eq!(displace(3, 4, 5, 6), 25);
    assert_eq!(displace(0, u32::MAX, 0, 1), 0);
    const D: u32 = displace(1, 2, 3, 4);
    assert_eq!(D, 9);
}

/// A fixed-seed generator for test contents (SplitMix64).
struct Rng(u64);

impl Rng {
    fn next(&mut self) -> u64 {
        self.0 = self.0.wrapping_add(0x9e37_79b9_7f4a_7c15);
        let mut z = self.0;
        z = (z ^ (z >> 30)).wrapping_mul(0xbf58_476d_1ce4_e5b9);
        z = (z ^ (z >> 27)).wrapping_mul(0x94d0_49bb_1331_11eb);
        z ^ (z >> 31)
    }

    fn below(&mut self, n: usize) -> usize {
        (self.next() % n as u64) as usize
    }

    fn bytes(&mut self, len: usize) -> Vec<u8> {
        (0..len).map(|_| self.next() as u8).collect()
    }

    /// A lookup's hash key half k0 is always 0; the one-pass paths take any.
    fn key(&mut self) -> (u64, u64) {
        (
            if self.next() % 2 == 0 { 0 } else { self.next() },
            self.next(),
        )
    }
}

/// The streaming hasher's result for `value`'s encoding.
fn streamed<T: ?Sized + ZukHash>(value: &T, k0: u64, k1: u64) -> (u64, u64) {
    let mut h = Hasher::new(k0, k1);
    value.zuk_hash(&mut h);
    h.finish128()
}

#[test]
fn one_pass_bytes_and_text_match_the_streaming_hasher() {
    let mut rng = Rng(1);
    // Every length up to past the 256 wrap of the length byte.
    for len in 0..300 {
        for _ in 0..8 {
            let (k0, k1) = rng.key();
            let bytes = rng.bytes(len);
            let expect = {
                let mut h = Hasher::new(k0, k1);
                let (a, b) = bytes.split_at(rng.below(len + 1));
                h.write(a);
                h.write(b);
                h.finish128()
            };
            assert_eq!(bytes[..].zuk_hash128(k0, k1), expect, "[u8] len {len}");
            assert_eq!(
                <&[u8] as ZukHash>::zuk_hash128(&&bytes[..], k0, k1),
                expect,
                "&&[u8] len {len}"
            );
            if k0 == 0 {
                let h = hash(&bytes[..], k1);
                assert_eq!(
                    (h.g, h.f1, h.f2),
                    ((expect.0 >> 32) as u32, expect.0 as u32, expect.1 as u32)
                );
            }
            // Text of the same length, with multi-byte characters where they fit.
            let mut text = String::new();
            while text.len() < len {
                let c = match (len - text.len(), rng.next() % 4) {
                    (4.., 0) => '\u{1F600}',
                    (3.., 1) => '\u{20AC}',
                    (2.., 2) => '\u{e9}',
                    _ => (b'a' + (rng.next() % 26) as u8) as char,
                };
                text.push(c);
            }
            assert_eq!(
                text.zuk_hash128(k0, k1),
                streamed(text.as_str(), k0, k1),
                "str {text:?}"
            );
        }
    }
}

fn check_array<const N: usize>(rng: &mut Rng) {
    for _ in 0..4 {
        let (k0, k1) = rng.key();
        let mut a = [0u8; N];
        a.iter_mut().for_each(|b| *b = rng.next() as u8);
        assert_eq!(a.zuk_hash128(k0, k1), streamed(&a[..], k0, k1), "[u8; {N}]");
        assert_eq!(
            <&[u8; N] as ZukHash>::zuk_hash128(&&a, k0, k1),
            streamed(&a[..], k0, k1),
            "&[u8; {N}]"
        );
    }
}

/// Calls `$f::<N>` for N = 0 to 299: every array length is its own
/// compiled path.
macro_rules! each_length {
    ($f:ident, $rng:expr; $($tens:literal)*) => {
        $( each_length!(@units $f, $rng, $tens; 0 1 2 3 4 5 6 7 8 9); )*
    };
    (@units $f:ident, $rng:expr, $tens:literal; $($units:literal)*) => {
        $( $f::<{ $tens * 10 + $units }>($rng); )*
    };
}

#[test]
fn one_pass_arrays_match_the_streaming_hasher() {
    let mut rng = Rng(2);
    each_length!(check_array, &mut rng;
        0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29);
}

#[test]
fn one_pass_scalars_match_the_streaming_hasher() {
    fn check<T: ZukHash + Copy + core::fmt::Debug>(
        values: impl IntoIterator<Item = T>,
        rng: &mut Rng,
    ) {
        for v in values {
            let (k0, k1) = rng.key();
            assert_eq!(v.zuk_hash128(k0, k1), streamed(&v, k0, k1), "{v:?}");
            assert_eq!(
                <&T as ZukHash>::zuk_hash128(&&v, k0, k1),
                streamed(&v, k0, k1),
                "&{v:?}"
            );
        }
    }
    let mut rng = Rng(3);
    // Random values, truncated to each width, and the extremes.
    let mut r: Vec<u128> = (0..200)
        .map(|_| (rng.next() as u128) << 64 | rng.next() as u128)
        .collect();
    r.extend([0, 1, u128::MAX, u128::MAX >> 1, 1 << 127]);
    check(r.iter().map(|&x| x as u8), &mut rng);
    check(r.iter().map(|&x| x as i8), &mut rng);
    check(r.iter().map(|&x| x as u16), &mut rng);
    check(r.iter().map(|&x| x as i16), &mut rng);
    check(r.iter().map(|&x| x as u32), &mut rng);
    check(r.iter().map(|&x| x as i32), &mut rng);
    check(r.iter().map(|&x| x as u64), &mut rng);
    check(r.iter().map(|&x| x as i64), &mut rng);
    check(r.iter().copied(), &mut rng);
    check(r.iter().map(|&x| x as i128), &mut rng);
    check([false, true], &mut rng);
    let chars = r
        .iter()
        .filter_map(|&x| char::from_u32((x % 0x11_0000) as u32));
    check(
        chars.chain(['\0', '\u{d7ff}', '\u{e000}', char::MAX]),
        &mut rng,
    );
}
