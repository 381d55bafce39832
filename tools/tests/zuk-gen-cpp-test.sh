#!/usr/bin/env bash
# Checks zuk-gen --lang c++: the tables of cpp/e2e/tables (every key kind,
# and keys that ignore ASCII case) have the layout of the Rust output for
# the same keys, family by family: the same hash key or seed, displacements
# or pilots and tags, the order, positions or indices (ordered), and the
# entries in the same order (slot order; input order for an ordered table
# of more than 65,536 entries, checked on both sides of that size); the fast
# tables also match zuk_fast_map!'s. Then faults and usage errors of the C++
# mode, those of ignoring case as the Rust output has them. The end-to-end
# program (scripts/cpp-package-check) compiles and checks the same tables.
set -u
gen="$1"
expand="$2"
tables="$(cd "$(dirname "$0")/../../cpp/e2e/tables" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() {
  printf 'FAIL %s\n' "$*"
  fails=$((fails + 1))
}

# The numbers between the first line matching $1 and the next line with $2.
numbers_in() {
  sed -n "/$1/,/$2/p" | sed -E 's/^[^=]*=//' | grep -oE '[0-9]+' | tr '\n' ' '
}
# Values in slot order: a Rust table's (the number closing each tuple) and
# a C++ header's (the number closing each entry line).
rust_values() { tr -d ' \n' | grep -oE ',[0-9]+,?\)' | tr -d ',)' | tr '\n' ' '; }
cpp_values() { sed -n '/entries\[\]/,/^};/p' | sed -nE 's/^    \{.*, ([0-9]+)\},$/\1/p' | tr '\n' ' '; }
# The numbers of the Rust static array $2 in file $1, with elements of
# suffix $3.
rust_array() {
  awk -v start="static $2: " 'index($0, start) { on = 1 } on { print } on && /\];/ { exit }' "$1" |
    grep -oE "[0-9]+$3" | sed "s/$3\$//" | tr '\n' ' '
}
# seed|pilots|tags|order|positions|indices|values of a fast or ordered
# table, each array as stored (the values in the order of the entries),
# from zuk-gen's Rust output and from a C++ header, in files.
rust_fast() {
  printf '%s|%s|%s|%s|%s|%s|%s' "$(grep -oE 'seed: [0-9]+' "$1" | grep -oE '[0-9]+')" \
    "$(rust_array "$1" ZUK_PILOTS u64)" "$(rust_array "$1" ZUK_TAGS u8)" \
    "$(rust_array "$1" ZUK_ORDER u16)" "$(rust_array "$1" ZUK_POSITIONS u16)" \
    "$(rust_array "$1" ZUK_INDICES u32)" "$(sed -n '/static ZUK_ENTRIES/,$p' "$1" | rust_values)"
}
cpp_fast() {
  printf '%s|%s|%s|%s|%s|%s|%s' "$(grep -oE '_layout\{[0-9]+' "$1" | grep -oE '[0-9]+')" \
    "$(numbers_in 'pilots\[\]' '^};' <"$1")" "$(numbers_in 'tags\[\]' '^};' <"$1")" \
    "$(numbers_in 'order\[\]' '^};' <"$1")" "$(numbers_in 'positions\[\]' '^};' <"$1")" \
    "$(numbers_in 'indices\[\]' '^};' <"$1")" "$(cpp_values <"$1")"
}

for file in "$tables"/*.tsv; do
  name="$(basename "$file" .tsv)"
  IFS=$'\t' read -r kind rust_type cpp_type fold < <(head -1 "$file" | sed 's|^// ||')
  # A set's layout is that of the map of the same keys: give each a value.
  awk -v kind="${kind#// }" 'NR == 1 { next } { print (kind == "set" ? $0 "\t" NR - 1 : $0) }' \
    "$file" >"$tmp/$name.tsv"
  cpp() { "$gen" map --lang c++ --key-type "$cpp_type" --value-type int --name T "$@" "$tmp/$name.tsv"; }
  rust() { "$gen" map --key-type "$rust_type" --value-type u32 "$@" "$tmp/$name.tsv"; }
  fold_flag=()
  families="sip fast ordered"
  if [ -n "${fold:-}" ]; then
    fold_flag=(--ignore-ascii-case)
    families="fast ordered"
  fi
  for family in $families; do
    out="$(cpp --family "$family" "${fold_flag[@]}")" || {
      fail "$name: zuk-gen --lang c++ --family $family ${fold_flag[*]} refused it"
      continue
    }
    printf '%s' "$out" >"$tmp/$name.$family.hpp"
  done
  if [ "$rust_type" = - ]; then continue; fi  # keys that no one Rust type takes

  for family in fast ordered; do
    [ -f "$tmp/$name.$family.hpp" ] || continue
    rust --family "$family" "${fold_flag[@]}" >"$tmp/$name.$family.rs"
    want="$(rust_fast "$tmp/$name.$family.rs")"
    got="$(cpp_fast "$tmp/$name.$family.hpp")"
    [ "$got" = "$want" ] || fail "$name: the C++ $family table ${fold_flag[*]} differs from the Rust one
  c++:  $got
  rust: $want"
  done
  [ -n "${fold:-}" ] && continue

  # SipHash: against zuk-gen's Rust output.
  sip="$(cat "$tmp/$name.sip.hpp")"
  fast="$(cat "$tmp/$name.fast.hpp")"
  rust="$(rust)"
  # The Rust array's type and length lead its numbers; its pairs are u32s.
  want="$(grep -oE 'key: [0-9]+' <<<"$rust" | grep -oE '[0-9]+')|$(disps="${rust#*ZUK_DISPS}" && grep -oE '[0-9]+u32' <<<"${disps%%ZUK_ENTRIES*}" | grep -oE '[0-9]+u32' | sed 's/u32$//' | tr '\n' ' ')|$(rust_values <<<"${rust#*ZUK_ENTRIES}")"
  got="$(grep -oE 'sip_layout\{[0-9]+' <<<"$sip" | grep -oE '[0-9]+')|$(numbers_in 'disps\[\]' '^};' <<<"$sip")|$(cpp_values <<<"$sip")"
  [ "$got" = "$want" ] || fail "$name: the C++ table differs from the Rust one
  c++:  $got
  rust: $want"

  # Fast: against zuk_fast_map! of the same keys.
  awk -F'\t' '{ i = length($0); while (substr($0, i, 1) != "\t") i--
                print substr($0, 1, i - 1) " => " substr($0, i + 1) "," }' \
    "$tmp/$name.tsv" >"$tmp/$name.body"
  exp="$("$expand" fast-map "$tmp/$name.body")"
  want="$(grep -oE 'seed : [0-9]+' <<<"$exp" | grep -oE '[0-9]+')|$(grep -oE 'pilots : [^]]*' <<<"$exp" | grep -oE '[0-9]+u64' | sed 's/u64$//' | tr '\n' ' ')|$(grep -oE 'tags : [^]]*' <<<"$exp" | grep -oE '[0-9]+u8' | sed 's/u8$//' | tr '\n' ' ')|$(rust_values <<<"${exp#*entries}")"
  got="$(grep -oE 'fast_layout\{[0-9]+' <<<"$fast" | grep -oE '[0-9]+')|$(numbers_in 'pilots\[\]' '^};' <<<"$fast")|$(numbers_in 'tags\[\]' '^};' <<<"$fast")|$(cpp_values <<<"$fast")"
  [ "$got" = "$want" ] || fail "$name: the C++ fast table differs from zuk_fast_map!'s
  c++:  $got
  rust: $want"
done

# Ordered tables of 65,536 and 65,537 entries: the last in slot order and
# the first in input order, alike in both languages.
for n in 65536 65537; do
  seq 1 "$n" | awk '{ printf "%du32\t%d\n", $1 * 3, $1 }' >"$tmp/many.tsv"
  "$gen" map --family ordered --key-type u32 --value-type u32 "$tmp/many.tsv" -o "$tmp/many.rs"
  "$gen" map --lang c++ --family ordered --key-type std::uint32_t --value-type int --name T \
    "$tmp/many.tsv" -o "$tmp/many.hpp"
  want="$(rust_fast "$tmp/many.rs")"
  got="$(cpp_fast "$tmp/many.hpp")"
  [ "$got" = "$want" ] || fail "$n keys: the C++ ordered table differs from the Rust one"
  IFS='|' read -r _ _ _ order _ indices _ <<<"$got"
  if [ "$n" -eq 65536 ]; then
    [ -n "$order" ] && [ -z "$indices" ] || fail "$n keys: not in slot order"
  else
    [ -z "$order" ] && [ -n "$indices" ] || fail "$n keys: not in input order"
  fi
done

# ---- faults, each at its line ------------------------------------------------
check_faults() {  # check_faults WHAT EXPECTED-OUTPUT zuk-gen-args... < input
  local what=$1 want=$2
  shift 2
  local out status
  out="$("$gen" "$@" 2>&1)"
  status=$?
  [ "$status" -eq 1 ] && [ "$out" = "$want" ] || fail "$what: exit $status
  got:  $out
  want: $want"
}
printf '"amp"\t1\n"lt"\t2\n\n"amp"\t3\n' >"$tmp/dup.tsv"
check_faults "a duplicate key" "$tmp/dup.tsv:4.1-4.6: error: duplicate key" \
  map --lang c++ --key-type std::string_view --value-type int --name T "$tmp/dup.tsv"
# Text and bytes are one key type in C++: equal bytes are one key.
printf '"ab"\nb"ab"\n' >"$tmp/dup-bytes.tsv"
check_faults "text and bytes alike" "$tmp/dup-bytes.tsv:2.1-2.6: error: duplicate key" \
  set --lang c++ --key-type std::string_view --name T --family fast "$tmp/dup-bytes.tsv"
printf "'a'\t1\n\"b\"\t2\n[1, 2]\t3\nb\"abc\"\t4\n5u8\t\n6u8\n" >"$tmp/kinds.tsv"
check_faults "mismatched keys and missing values" "$tmp/kinds.tsv:1.1-1.4: error: mismatched key type: expected \`std::array<std::uint8_t, 2>\`, found \`char\`
$tmp/kinds.tsv:2.1-2.4: error: mismatched key type: expected \`std::array<std::uint8_t, 2>\`, found \`&'static str\`
$tmp/kinds.tsv:4.1-4.7: error: mismatched key type: expected \`std::array<std::uint8_t, 2>\`, found \`&'static [u8; 3]\`
$tmp/kinds.tsv:5.1-5.4: error: mismatched key type: expected \`std::array<std::uint8_t, 2>\`, found \`u8\`
$tmp/kinds.tsv:6.1-6.4: error: mismatched key type: expected \`std::array<std::uint8_t, 2>\`, found \`u8\`" \
  map --lang c++ --key-type 'std::array<uint8_t, 2>' --value-type int --name T "$tmp/kinds.tsv"
# Keys that ignore ASCII case: equal once folded (text and bytes alike) is a
# duplicate, in every fast and ordered table and as the Rust output says;
# non-ASCII bytes stay apart.
printf '%s\n' '"Amp"	1' '"\u{c9}"	2' '"\u{e9}"	3' '"AMP"	4' 'b"\xc9"	5' 'b"\xe9"	6' \
  'b"\xC3\x89"	7' '"aMp"	8' >"$tmp/dup-case.tsv"
want="$tmp/dup-case.tsv:4.1-4.6: error: duplicate key
$tmp/dup-case.tsv:7.1-7.12: error: duplicate key
$tmp/dup-case.tsv:8.1-8.6: error: duplicate key"
for family in fast ordered; do
  check_faults "keys equal but for ASCII case, $family" "$want" map --lang c++ --family "$family" \
    --ignore-ascii-case --key-type std::string_view --value-type int --name T "$tmp/dup-case.tsv"
done
grep '^b' "$tmp/dup-case.tsv" >"$tmp/dup-case-bytes.tsv"
printf '%s\n' 'b"GIF"	1' 'b"gif"	2' >>"$tmp/dup-case-bytes.tsv"
rust_out="$("$gen" map --family ordered --ignore-ascii-case --key-type "&'static [u8]" --value-type u32 \
  "$tmp/dup-case-bytes.tsv" 2>&1)"
check_faults "keys equal but for ASCII case, as in Rust" "$rust_out" map --lang c++ --family ordered \
  --ignore-ascii-case --key-type std::string_view --value-type int --name T "$tmp/dup-case-bytes.tsv"
printf '1u8\t\n2u8\n3u8\t3 + \n' >"$tmp/values.tsv"
check_faults "missing values" "$tmp/values.tsv:1.5: error: expected a value after the tab
$tmp/values.tsv:2.4: error: expected a tab and a value after the key" \
  map --lang c++ --key-type uint8_t --value-type int --name T "$tmp/values.tsv"

# ---- usage -----------------------------------------------------------------
usage() {  # usage WHAT EXPECTED-MESSAGE zuk-gen-args...
  local what=$1 want=$2
  shift 2
  local out status
  out="$("$gen" "$@" 2>&1 </dev/null)"
  status=$?
  [ "$status" -eq 2 ] && [[ "$out" == *"$want"* ]] || fail "usage, $what: exit $status: $out"
}
usage "no name" "--name is required with --lang c++" map --lang c++ --key-type bool --value-type int
usage "a keyword" "--name 'class' is not a C++ identifier" set --lang c++ --key-type bool --name class
usage "a reserved name" "is not a C++ identifier" set --lang c++ --key-type bool --name _Table
usage "a namespace" "--namespace 'a::' is not a C++ namespace name" \
  set --lang c++ --key-type bool --name T --namespace a::
usage "a Rust key type" "unsupported key type \`&'static str\`" set --lang c++ --key-type "&'static str" --name T
usage "a language" "unknown language 'go'" set --lang go --key-type bool
usage "a family" "unknown --family 'slow'" set --lang c++ --key-type bool --name T --family slow
# Ignoring case as the Rust output has it: the fast and ordered families only,
# text and byte keys only.
usage "ignoring case with SipHash" "--key-type: ignore_ascii_case needs the fast or the ordered family: zuk::map and zuk::set compare keys exactly" \
  set --lang c++ --key-type std::string_view --name T --ignore-ascii-case
for type in char32_t zuk::uint128 'std::int8_t'; do
  usage "ignoring case of $type" "--key-type: unsupported key type \`$type\` for ignore_ascii_case: only text and byte keys have an ASCII case" \
    set --lang c++ --key-type "$type" --name T --family ordered --ignore-ascii-case
done
usage "a namespace for Rust" "--namespace needs --lang c++" set --key-type bool --namespace a

# Values are copied as written, whatever their syntax.
out="$(printf '"a"\t{1, "x", Value::kind}   \n' | "$gen" map --lang c++ --key-type std::string_view --value-type Value --name T)"
grep -qF '{{"a", 1}, {1, "x", Value::kind}},' <<<"$out" || fail "values: not copied as written: $out"

if [ "$fails" -ne 0 ]; then
  echo "$fails zuk-gen C++ check(s) failed"
  exit 1
fi
echo "zuk-gen C++ checks passed"
