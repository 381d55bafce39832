// A key under `#[cfg]` or `#[cfg_attr]` would leave the table while its hash
// stays, so either is an error at the attribute, also on an array element
// and through a `meta` fragment.
// error: `#[cfg]` on a key is not supported: the keys of a table are fixed when it is built @ 15:5-15:17
// error: `#[cfg]` on a key is not supported: the keys of a table are fixed when it is built @ 18:56-18:95
// error: `#[cfg]` on a key is not supported: the keys of a table are fixed when it is built @ 19:82-19:99
// error: `#[cfg]` on a key is not supported: the keys of a table are fixed when it is built @ 20:49-20:63
// error: `#[cfg]` on a key is not supported: the keys of a table are fixed when it is built @ 24:30-24:35

static MAP: zuk::Map<&str, u8> = zuk::zuk_map! {
    // Plain comments and other attributes are fine.
    "a" => 1,
    /// the letter b
    "b" => 2,
    #[cfg(test)]
    "c" => 3,
};
static CFG_ATTR: zuk::Set<char> = zuk::zuk_set! { 'x', #[cfg_attr(test, allow(unused_parens))] 'y' };
static ELEMENT: zuk::Set<[u8; 2]> = zuk::zuk_set! { [1, 2], [#[allow(unused)] 3, #[cfg(not(test))] 4] };
static NEGATED: zuk::Set<i8> = zuk::zuk_set! { -#[r#cfg(test)] 1i8 };

macro_rules! attributed {
    (#[$m:meta] $k:expr) => {
        zuk::zuk_set! { 0u8, #[$m] $k }
    };
}
static FORWARDED: zuk::Set<u8> = attributed!(#[cfg(test)] 1u8);
