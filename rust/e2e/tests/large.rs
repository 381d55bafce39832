//! Tables of thousands of keys, in both families: the generator must place
//! every one of them, and neighbours of the keys (other case, one byte more
//! or less) must miss. The keys live in tests/data/large.rs, written by
//! gen_large.py.

use zuk_e2e::{check_absent, check_map, check_not_in, check_set, maps, Maps};

include!("data/large.rs");

/// Builds the word table and the list it is checked against from the same
/// tokens, with the keys forwarded as `$k:literal` fragments.
macro_rules! large_word_table {
    ($($k:literal => $v:literal),* $(,)?) => {
        static LARGE_WORDS: Maps<&'static str, u32> = maps! { $($k => $v),* };
        static LARGE_WORDS_EXPECTED: &[(&str, u32)] = &[$(($k, $v)),*];
    };
}

large_words!(large_word_table);

#[test]
fn two_thousand_words() {
    assert_eq!(LARGE_WORDS_EXPECTED.len(), 2000);
    check_map(&LARGE_WORDS, LARGE_WORDS_EXPECTED);
    check_absent(&LARGE_WORDS, &LARGE_ABSENT);
}

#[test]
fn large_integer_set() {
    check_set(&LARGE_INTS, &LARGE_INTS_EXPECTED);
    check_not_in(&LARGE_INTS, &LARGE_INTS_ABSENT.iter().collect::<Vec<_>>());
}
