// A pattern fragment handed on as a value arrives as one invisible group; the
// value expression ends before `@`, which the whole-input rule then reports.
// A duplicate key is found before that rule runs.
// error: unexpected token @ 17:49-17:50
// error: duplicate key @ 14:36-14:39

macro_rules! value_pat {
    ($p:pat) => {
        zuk::zuk_map! { 1u8 => $p }
    };
}
macro_rules! duplicate_then_pat {
    ($p:pat) => {
        zuk::zuk_map! { 1u8 => $p, 1u8 => 2 }
    };
}
static BINDING: zuk::Map<u8, u8> = value_pat!(x @ 1u8);
static DUPLICATE_FIRST: zuk::Map<u8, u8> = duplicate_then_pat!(x @ 1u8);
