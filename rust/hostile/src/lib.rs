//! Hostile inputs to `zuk_map!` and `zuk_set!`: the tests in `tests/` write
//! small crates and compile them with rustc, and check that every one ends
//! in a clean compile error or a correct table, never a crashed compiler.
