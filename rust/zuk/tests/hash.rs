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
