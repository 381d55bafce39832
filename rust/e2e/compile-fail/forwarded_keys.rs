// Keys forwarded by macro_rules arrive in invisible groups; they are the same
// keys as written directly. An error over such a key is at the group, which
// rustc places at the `$k` in the macro body (and adds the invocation).
// error: duplicate key @ 12:30-12:32
// error: duplicate key @ 17:27-17:29
// error: unsupported key expression @ 12:30-12:32
// error: unsupported key expression @ 22:27-22:30
// error: duplicate key @ 22:27-22:30

macro_rules! set_with {
    ($k:expr) => {
        zuk::zuk_set! { 5u8, $k }
    };
}
macro_rules! set_of {
    ($($k:expr),*) => {
        zuk::zuk_set! { $($k),* }
    };
}
macro_rules! negated_set_of {
    ($($k:literal),*) => {
        zuk::zuk_set! { $(-$k),* }
    };
}
static DUPLICATE: zuk::Set<u8> = set_with!(5u8);
static DUPLICATE_FORWARDED_TWICE: zuk::Set<char> = set_of!('x', 'x');
static UNSUPPORTED: zuk::Set<u8> = set_with!(2u8 + 3u8);
static NEGATED_UNSIGNED: zuk::Set<u8> = negated_set_of!(1u8);
static NEGATED_DUPLICATE: zuk::Set<i8> = negated_set_of!(1i8, 1i8);
