#!/usr/bin/env bash
# Checks zuk-expand's output conventions: expansion on stdout with exit 0,
# one located line per error with exit 1, the panic line with exit 101.
set -u
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fails=0

# expect NAME STATUS EXPECTED_OUTPUT ARGS... (stdin from $input)
expect() {
  local name="$1" status="$2" want="$3"
  shift 3
  local got rc
  got="$(printf '%s' "$input" | "$bin" "$@" 2>&1)"
  rc=$?
  if [ "$rc" != "$status" ] || [ "$got" != "$want" ]; then
    printf 'FAIL %s\n  status %s (want %s)\n  got:  %s\n  want: %s\n' "$name" "$rc" "$status" "$got" "$want"
    fails=$((fails + 1))
  fi
}

input='"a" => 1, "b" => 2, "c" => 3'
expect map 0 'zuk :: Map { key : 3558916427560184125u64 , disps : zuk :: Slice :: Static (& [(0u32 , 0u32)]) , entries : zuk :: Slice :: Static (& [("a" , 1) , ("b" , 2) , ("c" , 3)]) , }' map

input=''
expect empty-set 0 'zuk :: Set { map : zuk :: Map { key : 3213172566270843353u64 , disps : zuk :: Slice :: Static (& []) , entries : zuk :: Slice :: Static (& []) , } }' set -

printf "1u8 => 10,\n  1u8 + 2u8 => 3" >"$tmp/body.rs"
input=''
expect file-errors 1 "$tmp/body.rs:2.3-2.12: error: unsupported key expression" map "$tmp/body.rs"

input="'é' => 1, 'x' => 2, 'é' => 3"
expect columns-in-characters 1 '<stdin>:1.21-1.24: error: duplicate key' map

input='1u8 =>'
expect at-invocation 1 '<stdin>:1.1-1.7: error: unexpected end of input, expected expression' map

input='[256] => 1'
expect panic 101 '<stdin>: panic: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")' map

input='"unterminated'
expect lex-error 1 '<stdin>:1.1: error: unterminated double quote string' map

input='#[allow(dead_code)] enum E { Nested = (stringify!(1u8 => !0u8), 0).1 }'
expect derive-map 0 'macro_rules ! proc_macro_call_1 { () => { zuk :: Map { key : 3213172566270843353u64 , disps : zuk :: Slice :: Static (& [(0u32 , 0u32)]) , entries : zuk :: Slice :: Static (& [(1u8 , ! 0u8)]) , } } }' derive-map

input='a b c d e'
expect derive-panic 101 '<stdin>: panic: not implemented' derive-set

input=''
expect bad-mode 2 "zuk-expand: unknown mode 'maps'
(try zuk-expand --help)" maps

"$bin" --help | grep -q 'usage: zuk-expand MODE' || { echo "FAIL --help"; fails=$((fails + 1)); }

[ "$fails" = 0 ] && echo "zuk-expand: all cases passed"
exit "$fails"
