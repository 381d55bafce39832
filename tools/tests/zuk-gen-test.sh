#!/usr/bin/env bash
# Checks zuk-gen: the tables of fixtures/kinds.tsv (every key kind) against
# fixtures/kinds.rs and against zuk-expand's expansion of the same keys (the
# same hash key, displacements and entries in slot order); input conventions; every
# fault reported at its position; usage errors; output files.
set -u
gen="$1"
expand="$2"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() {
  printf 'FAIL %s\n' "$*"
  fails=$((fails + 1))
}

# ---- every key kind --------------------------------------------------------
# One input file per section of kinds.tsv, and a list of the sections.
awk -F'\t' -v dir="$tmp" '
  /^\/\/ table\t/ { name = $2; print $2 "\t" $3 "\t" $4 "\t" $5 > (dir "/sections"); printf "" > (dir "/" name ".tsv"); next }
  name != "" { print > (dir "/" name ".tsv") }' "$here/fixtures/kinds.tsv"

run_section() {  # run_section NAME KIND KEY-TYPE VALUE-TYPE [zuk-gen args...]
  local name=$1 kind=$2 kt=$3 vt=$4
  shift 4
  if [ "$kind" = map ]; then
    "$gen" map --key-type "$kt" --value-type "$vt" "$@"
  else
    "$gen" set --key-type "$kt" "$@"
  fi
}

# The hash key, the displacements and the entries in slot order, as
# "KEY|DISPS|ENTRIES" without whitespace or trailing commas: from zuk-gen's
# block of statics and from the macro's constructor.
layout_of_table() {
  tr -d ' \t\n' | sed -E -e 's/^\{staticZUK_DISPS:\[\(u32,u32\);[0-9]+\]=\[(.*)\];staticZUK_ENTRIES:\[.*;[0-9]+\]=\[(.*)\];zuk::.*key:([0-9]+u64),.*$/\3|\1|\2/' \
    -e 's/,\|/|/g' -e 's/,$//'
}
layout_of_expansion() {
  tr -d ' \t\n' | sed -E 's/^.*zuk::Map\{key:([0-9]+u64),disps:zuk::Slice::Static\(&\[(.*)\]\),entries:zuk::Slice::Static\(&\[(.*)\]\),\}.*$/\1|\2|\3/'
}

: >"$tmp/kinds.rs"
while IFS=$'\t' read -r name kind kt vt; do
  run_section "$name" "$kind" "$kt" "$vt" --name "$name" "$tmp/$name.tsv" >>"$tmp/kinds.rs" ||
    fail "kinds: zuk-gen refused section $name"
  # The same keys as a macro body; a key may hold a tab, a value does not.
  awk -F'\t' -v kind="$kind" '{
      if (kind == "set") { print $0 "," } else {
        i = length($0); while (substr($0, i, 1) != "\t") i--
        print substr($0, 1, i - 1) " => " substr($0, i + 1) ","
      } }' "$tmp/$name.tsv" >"$tmp/$name.body"
  want="$("$expand" "$kind" "$tmp/$name.body" | layout_of_expansion)"
  got="$(run_section "$name" "$kind" "$kt" "$vt" "$tmp/$name.tsv" | layout_of_table)"
  [[ "$want" == *u64\|* ]] && [ "$got" = "$want" ] || fail "kinds: section $name differs from the macro's table
  zuk-gen:    $got
  zuk-expand: $want"
done <"$tmp/sections"
cmp -s "$tmp/kinds.rs" "$here/fixtures/kinds.rs" ||
  fail "kinds: output differs from fixtures/kinds.rs:
$(diff "$here/fixtures/kinds.rs" "$tmp/kinds.rs" | head -20)"

# The layout is rustfmt's own, when rustfmt is at hand.
rustfmt=$(command -v rustfmt || echo "$HOME/.cargo/bin/rustfmt")
if [ -x "$rustfmt" ]; then
  "$rustfmt" --edition 2021 --check "$here/fixtures/kinds.rs" >/dev/null ||
    fail "kinds: rustfmt would change fixtures/kinds.rs"
fi

# ---- input conventions -----------------------------------------------------
# CRLF line ends, blank lines and comments change nothing.
{
  printf '// status codes\r\n\r\n'
  printf '200u16\t"OK"\r\n   \r\n  // more\r\n404u16\t"Not Found"\r\n'
} >"$tmp/crlf.tsv"
printf '200u16\t"OK"\n404u16\t"Not Found"' >"$tmp/lf.tsv"
a="$("$gen" map --key-type u16 --value-type "&'static str" "$tmp/crlf.tsv")"
b="$("$gen" map --key-type u16 --value-type "&'static str" <"$tmp/lf.tsv")"
[ -n "$a" ] && [ "$a" = "$b" ] || fail "input: CRLF, blank and comment lines change the table"

# ---- faults ----------------------------------------------------------------
# expect NAME STATUS EXPECTED_OUTPUT ARGS... (stdin from $input)
expect() {
  local name="$1" status="$2" want="$3"
  shift 3
  local got rc
  got="$(printf '%s' "$input" | "$gen" "$@" 2>&1)"
  rc=$?
  if [ "$rc" != "$status" ] || [ "$got" != "$want" ]; then
    fail "$name
  status $rc (want $status)
  got:  $got
  want: $want"
  fi
}

T=$'\t'
input="\"a\"${T}1
\"b\"${T}2 +
\"a\"${T}3
5u8${T}4
\"q\"
  1u8 + 2${T}6
\"unterminated${T}7
\"é\"${T}f(1,, 2)
\"ok\"${T}8 9
\"b\"${T}10
\"a\"${T}11"
expect every-fault 1 "<stdin>:2.5-2.8: error: unexpected end of input, expected expression
<stdin>:3.1-3.4: error: duplicate key
<stdin>:4.1-4.4: error: mismatched key type: expected \`&'static str\`, found \`u8\`
<stdin>:5.4: error: expected a tab and a value after the key
<stdin>:6.3-6.10: error: unsupported key expression
<stdin>:7.1: error: unterminated double quote string
<stdin>:8.9-8.10: error: expected expression
<stdin>:9.8-9.9: error: unexpected token
<stdin>:10.1-10.4: error: duplicate key
<stdin>:11.1-11.4: error: duplicate key" map --key-type '&str' --value-type u32

input="[256]
'a'
97u32
'a'"
expect set-faults 1 '<stdin>:1.1-1.6: error: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")
<stdin>:3.1-3.6: error: mismatched key type: expected `char`, found `u32`
<stdin>:4.1-4.4: error: duplicate key' set --key-type char

# Keys the macros take but whose generated table would not compile or work:
# beyond the signed range (rustc's overflowing_literals), or negated twice
# (evaluated otherwise than classified).
input="-128i8
128i8
0xffi8
--5i8
127i8"
expect signed-range 1 '<stdin>:2.1-2.6: error: literal out of range for `i8`
<stdin>:3.1-3.7: error: literal out of range for `i8`
<stdin>:4.1-4.6: error: unsupported key expression: a key takes at most one `-`' set --key-type i8

input=''
expect empty 0 'pub static NONE: zuk::Set<u8> = {
    static ZUK_DISPS: [(u32, u32); 0] = [];
    static ZUK_ENTRIES: [(u8, ()); 0] = [];
    zuk::Set {
        map: zuk::Map {
            key: 3213172566270843353u64,
            disps: zuk::Slice::Static(&ZUK_DISPS),
            entries: zuk::Slice::Static(&ZUK_ENTRIES),
        },
    }
};' set --key-type u8 --name NONE

# ---- the fast and ordered families ------------------------------------------
# Keys that ignore ASCII case: duplicates fold, the keys are wrapped, an
# ordered table keeps its input order (the slot of each entry, and the
# position of each slot's entry).
input="\"Host\"${T}1
\"Accept\"${T}2
\"HOST\"${T}3"
expect folded-duplicate 1 '<stdin>:3.1-3.7: error: duplicate key' map --key-type '&str' --value-type u8 \
  --family fast --ignore-ascii-case
input="\"Host\"${T}1
\"Accept\"${T}2"
expect ordered-ignore-case 0 'pub static H: zuk::OrderedMap<zuk::IgnoreAsciiCase<&'"'"'static str>, u8> = {
    static ZUK_PILOTS: [u64; 1] = [1u64];
    static ZUK_TAGS: [u8; 2] = [223u8, 119u8];
    static ZUK_ORDER: [u16; 2] = [1u16, 0u16];
    static ZUK_POSITIONS: [u16; 2] = [1u16, 0u16];
    static ZUK_ENTRIES: [(zuk::IgnoreAsciiCase<&str>, u8); 2] = [
        (zuk::IgnoreAsciiCase("Accept"), 2),
        (zuk::IgnoreAsciiCase("Host"), 1),
    ];
    zuk::OrderedMap {
        seed: 3213172566270843353u64,
        pilots: zuk::Slice::Static(&ZUK_PILOTS),
        tags: zuk::Slice::Static(&ZUK_TAGS),
        order: zuk::Slice::Static(&ZUK_ORDER),
        positions: zuk::Slice::Static(&ZUK_POSITIONS),
        indices: zuk::Slice::Static(&[]),
        entries: zuk::Slice::Static(&ZUK_ENTRIES),
    }
};' map --key-type '&str' --value-type u8 --family ordered --ignore-ascii-case --name H
input="1u8"
expect ignore-case-key-type 2 'zuk-gen: --key-type: unsupported key type `u8` for ignore_ascii_case: only text and byte keys have an ASCII case' \
  set --key-type u8 --family fast --ignore-ascii-case
expect ignore-case-sip 2 'zuk-gen: --key-type: ignore_ascii_case needs the fast or the ordered family: zuk::Map and zuk::Set compare keys exactly' \
  set --key-type '&str' --ignore-ascii-case
expect bad-family 2 "zuk-gen: unknown --family 'slow' (sip, fast or ordered)
(try zuk-gen --help)" set --key-type u8 --family slow
# Long arrays of short literals, as rustfmt packs them.
seq 1 2000 | sed 's/$/u16/' | "$gen" set --key-type u16 --family ordered --name BIG >"$tmp/big.rs" ||
  fail "ordered: 2000 keys"
if [ -x "$rustfmt" ]; then
  "$rustfmt" --edition 2021 --check "$tmp/big.rs" >/dev/null || fail "ordered: rustfmt would change the table"
fi

# ---- usage -----------------------------------------------------------------
expect bad-key-type 2 "zuk-gen: --key-type: unsupported key type \`String\`: a key type is one of &'static str, &'static [u8], &'static [u8; N], [u8; N], char, bool, i8 to i128 or u8 to u128" map --key-type String --value-type u8
expect bad-value-type 2 'zuk-gen: --value-type: invalid value type `Vec<u8`: unexpected end of input, expected `>`' map --key-type u8 --value-type 'Vec<u8'
expect no-value-type 2 'zuk-gen: --value-type is required for a map
(try zuk-gen --help)' map --key-type u8
expect bad-name 2 "zuk-gen: --name 'a b' is not an identifier
(try zuk-gen --help)" set --key-type u8 --name 'a b'
expect keyword-name 2 "zuk-gen: --name 'fn' is not an identifier
(try zuk-gen --help)" set --key-type u8 --name fn
[ "$(printf '1u8' | "$gen" set --key-type u8 --name 'r#fn' | head -1)" = 'pub static r#fn: zuk::Set<u8> = {' ] ||
  fail "a raw identifier as --name"
"$gen" --help | grep -q '^usage: zuk-gen map|set' || fail "--help"

# -o writes the table; a failed run leaves the file as it was.
input="1u8${T}2"
expect output-file 0 '' map --key-type u8 --value-type u8 -o "$tmp/out.rs"
grep -q '(1u8, 2)' "$tmp/out.rs" || fail "-o: the table is not in the file"
input="1u8${T}2
1u8${T}3"
expect output-kept 1 '<stdin>:2.1-2.4: error: duplicate key' map --key-type u8 --value-type u8 -o "$tmp/out.rs"
grep -q '(1u8, 2)' "$tmp/out.rs" && [ ! -e "$tmp/out.rs.partial" ] || fail "-o: a failed run changed the file"

[ "$fails" = 0 ] && echo "zuk-gen: all cases passed"
exit "$fails"
