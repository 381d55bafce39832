#!/usr/bin/env bash
# Checks zuk-expand's conventions: the expansion on stdout, byte for byte,
# with exit 0; located errors (and their hints) on stderr with exit 1; usage
# and I/O errors with exit 2; a derive mode given something else with exit 3;
# the panic line with exit 101; and --pretty, --help.
set -u
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C
fails=0

fail() {
  printf 'FAIL %s\n' "$1"
  shift
  printf '  %s\n' "$@"
  fails=$((fails + 1))
}

# expect NAME STATUS STDOUT STDERR ARGS... (stdin from $input)
expect() {
  local name="$1" status="$2" want_out="$3" want_err="$4"
  shift 4
  local rc
  printf '%s' "$input" | "$bin" "$@" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  local out err
  out="$(cat "$tmp/out")"
  err="$(cat "$tmp/err")"
  if [ "$rc" != "$status" ] || [ "$out" != "$want_out" ] || [ "$err" != "$want_err" ]; then
    fail "$name" "status $rc (want $status)" "stdout: $out" "want:   $want_out" \
      "stderr: $err" "want:   $want_err"
  fi
}

# expect_error NAME MODE INPUT STDERR: exit 1, nothing on stdout.
expect_error() {
  input="$3"
  expect "$1" 1 '' "$4" "$2"
}

# ---- expansions

input='"a" => 1, "b" => 2, "c" => 3'
expect map 0 'zuk :: Map { key : 3558916427560184125u64 , disps : zuk :: Slice :: Static (& [(0u32 , 0u32)]) , entries : zuk :: Slice :: Static (& [("a" , 1) , ("b" , 2) , ("c" , 3)]) , }' '' map

input=''
expect empty-set 0 'zuk :: Set { map : zuk :: Map { key : 3213172566270843353u64 , disps : zuk :: Slice :: Static (& []) , entries : zuk :: Slice :: Static (& []) , } }' '' set -

input='#[allow(dead_code)] enum E { Nested = (stringify!(1u8 => !0u8), 0).1 }'
expect derive-map 0 'macro_rules ! proc_macro_call_1 { () => { zuk :: Map { key : 3213172566270843353u64 , disps : zuk :: Slice :: Static (& [(0u32 , 0u32)]) , entries : zuk :: Slice :: Static (& [(1u8 , ! 0u8)]) , } } }' '' derive-map

input="'x'"
expect fast-set 0 "zuk :: FastSet { map : zuk :: FastMap { seed : 3213172566270843353u64 , pilots : zuk :: Slice :: < u64 > :: Static (& [0u64]) , tags : zuk :: Slice :: < u8 > :: Static (& [79u8]) , entries : zuk :: Slice :: < (char , _) > :: Static (& [('x' , ())]) , } }" '' fast-set
expect ordered-set 0 "zuk :: OrderedSet { map : zuk :: OrderedMap { seed : 3213172566270843353u64 , pilots : zuk :: Slice :: < u64 > :: Static (& [0u64]) , tags : zuk :: Slice :: < u8 > :: Static (& [79u8]) , order : zuk :: Slice :: < u16 > :: Static (& [0u16]) , positions : zuk :: Slice :: < u16 > :: Static (& [0u16]) , indices : zuk :: Slice :: < u32 > :: Static (& []) , entries : zuk :: Slice :: < (char , _) > :: Static (& [('x' , ())]) , } }" '' ordered-set

input='"a" => 1'
expect pretty-fast-map 0 'zuk::FastMap {
    seed: 3213172566270843353u64,
    pilots: zuk::Slice::<u64>::Static(&[
        0u64
    ]),
    tags: zuk::Slice::<u8>::Static(&[
        40u8
    ]),
    entries: zuk::Slice::<(&'"'static"' str, _)>::Static(&[
        ("a", 1)
    ]),
}' '' --pretty fast-map

input='#[allow(dead_code)] enum E { V = (stringify!(1u8), 0).1 }'
expect derive-fast-set 0 'macro_rules ! proc_macro_call { () => { zuk :: FastSet { map : zuk :: FastMap { seed : 3213172566270843353u64 , pilots : zuk :: Slice :: < u64 > :: Static (& [0u64]) , tags : zuk :: Slice :: < u8 > :: Static (& [130u8]) , entries : zuk :: Slice :: < (u8 , _) > :: Static (& [(1u8 , ())]) , } } } }' '' derive-fast-set

input='/// the ampersand
"amp" => '"'&'"', #[allow(unused)] "lt" => '"'<'"''
expect pretty 0 'zuk::Map {
    key: 732231254413039614u64,
    disps: zuk::Slice::Static(&[
        (0u32, 0u32)
    ]),
    entries: zuk::Slice::Static(&[
        (#[doc = " the ampersand"] "amp", '"'&'"'),
        (#[allow(unused)] "lt", '"'<'"')
    ]),
}' '' --pretty map

input='#[allow(dead_code)] enum E { V = (stringify!(true), 0).1 }'
expect pretty-derive-set 0 'macro_rules! proc_macro_call {
    () => {
        zuk::Set {
            map: zuk::Map {
                key: 3213172566270843353u64,
                disps: zuk::Slice::Static(&[
                    (0u32, 0u32)
                ]),
                entries: zuk::Slice::Static(&[
                    (true, ())
                ]),
            }
        }
    }
}' '' derive-set --pretty

# A NUL in a key is written out, in the expansion and in a message.
printf 'r"a\0b" => 1' | "$bin" map >"$tmp/out" 2>&1
printf 'zuk :: Map { key : 3213172566270843353u64 , disps : zuk :: Slice :: Static (& [(0u32 , 0u32)]) , entries : zuk :: Slice :: Static (& [(r"a\0b" , 1)]) , }\n' >"$tmp/want"
cmp -s "$tmp/out" "$tmp/want" || fail nul-in-expansion "$(od -c "$tmp/out" | tail -3)"
printf 'r"a\0b" => 1, b"a\\0b" => 2' | "$bin" map >/dev/null 2>"$tmp/err"
printf '<stdin>:1.14-1.21: error: key `b"a\\0b"` is hashed as the same bytes as key `r"a\0b"`, so no table can tell them apart; use one key type for the whole table\n' >"$tmp/want"
cmp -s "$tmp/err" "$tmp/want" || fail nul-in-message "$(od -c "$tmp/err" | head -5)"

# ---- errors: every one as FILE:L1.C1-L2.C2, lexer errors included

printf "1u8 => 10,\n  1u8 + 2u8 => 3" >"$tmp/body.rs"
input=''
expect file-errors 1 '' "$tmp/body.rs:2.3-2.12: error: unsupported key expression" map "$tmp/body.rs"
expect_error columns-in-characters map "'é' => 1, 'x' => 2, 'é' => 3" '<stdin>:1.21-1.24: error: duplicate key'
expect_error at-invocation map '1u8 =>' '<stdin>:1.1-1.7: error: unexpected end of input, expected expression'
expect_error lex-unterminated map '"unterminated' '<stdin>:1.1-1.14: error: unterminated double quote string'
expect_error lex-escape map '"a\q" => 1' '<stdin>:1.3-1.5: error: unknown character escape: `q`'
expect_error cfg-key map '"a" => 1, #[cfg(test)] "b" => 2' '<stdin>:1.11-1.23: error: `#[cfg]` on a key is not supported: the keys of a table are fixed when it is built
  help: to vary a table with the configuration, write one table per configuration and put the `#[cfg]` on the item that holds each'

# ---- hints, recognised from the error's kind and the input's shape
unsuffixed='  note: an integer key needs its type written as a suffix'
expect_error hint-unsuffixed map '1 => 10' "<stdin>:1.1-1.2: error: unsupported key expression
  help: write \`1u32\`, or the suffix of the table's key type
$unsuffixed"
expect_error hint-unsuffixed-hex set '#[allow(unused)] 0x1F' "<stdin>:1.1-1.22: error: unsupported key expression
  help: write \`0x1Fu32\`, or the suffix of the table's key type
$unsuffixed"
expect_error hint-negated-unsuffixed set '-1' "<stdin>:1.1-1.3: error: unsupported key expression
  help: write \`-1i32\`, or the suffix of the table's key type
$unsuffixed"
expect_error hint-usize set '7usize' '<stdin>:1.1-1.7: error: unsupported key expression
  help: write `7u64` and look up with `k as u64`
  note: `usize` and `isize` keys are not supported: their width depends on the target'
expect_error hint-float set '1.5f64' '<stdin>:1.1-1.7: error: unsupported key expression
  help: floating-point numbers cannot be keys; use integer or string keys'
expect_error hint-parens map '(1u8) => 1' '<stdin>:1.1-1.6: error: unsupported key expression
  help: remove the parentheses: write `1u8`'
expect_error hint-ref set '&"a"' '<stdin>:1.1-1.5: error: unsupported key expression
  help: remove the `&`: write `"a"`
  note: a table stores its keys by value; lookups take them by reference'
expect_error hint-negated-unsigned set '-1u8' '<stdin>:1.1-1.5: error: unsupported key expression
  help: only signed integers can be negated: write `-1i8`'
expect_error hint-cast set '1_000 as u16' '<stdin>:1.1-1.13: error: unsupported key expression
  help: write the literal with the type as its suffix: `1_000u16`'
expect_error hint-const set 'LIMIT' '<stdin>:1.1-1.6: error: unsupported key expression
  help: write the value itself
  note: a key must be a literal: the macro cannot read a `const`, a `static` or a variable'
expect_error hint-macro set 'concat!("a", "b")' '<stdin>:1.1-1.18: error: unsupported key expression
  help: write the literal the macro produces
  note: macros in a key are not expanded'
expect_error hint-array set '[1u16, 2]' '<stdin>:1.1-1.10: error: unsupported key expression
  note: an array key is a byte string: its elements must be integer literals from 0 to 255, unsuffixed or `u8`'
expect_error hint-assign map '"a" = 1' '<stdin>:1.1-1.8: error: unsupported key expression
  help: a map entry is written `KEY => VALUE`'
expect_error hint-colon map '"a": 1' '<stdin>:1.4-1.5: error: expected `=>`
  help: write `=>` between a key and its value'
expect_error hint-thin-arrow map '"a" -> 1' '<stdin>:1.5-1.6: error: expected `=>`
  help: write `=>` between a key and its value'
expect_error hint-semicolon map '"a" => 1; "b" => 2' '<stdin>:1.9-1.10: error: expected `,`
  help: separate the entries with `,`'
expect_error hint-set-body-as-map map '"a" => 1, "b", "c"' '<stdin>:1.14-1.15: error: expected `=>`
  help: a map entry is `KEY => VALUE`; for keys alone use the mode `set`'
expect_error hint-map-body-as-set set '"a" => 1' '<stdin>:1.5-1.6: error: expected `,`
  help: a set body lists keys alone; for `KEY => VALUE` entries use the mode `map`'
expect_error hint-typographic-quote set '“a”' '<stdin>:1.1-1.2: error: unknown start of token: \u{201c}
  help: this is a typographic quote: write `"` (or `'"'"'` around a character)'
expect_error hint-single-quoted-string set "'abc'" '<stdin>:1.1-1.6: error: character literal may only contain one codepoint
  help: write a string in double quotes: `"abc"`'
# No hint where none is recognisable.
expect_error no-hint-double-comma map '1u8 => 10,,' '<stdin>:1.11-1.12: error: expected expression'
expect_error no-hint-call set '"ab".len()' '<stdin>:1.1-1.11: error: unsupported key expression'
expect_error no-hint-overflow-inside-parens set '(256u8)' '<stdin>:1.1-1.8: error: unsupported key expression'

# ---- derive modes given something else, the panic, usage and I/O

derive_shape='expected `#[allow(dead_code)] enum E { V = (stringify!(BODY), 0).1 }`'
input='a b c d e'
expect derive-not-an-item 3 '' "<stdin>:1.1-1.10: error: not a derive input: $derive_shape
  note: the derive wrapper panics on it: not implemented" derive-set
input='"a" => 1'
expect derive-plain-body 3 '' "<stdin>:1.1-1.9: error: not a derive input: $derive_shape
  note: the derive wrapper panics on it: called \`Option::unwrap()\` on a \`None\` value
  help: this is a plain body: use the mode \`map\`" derive-map
input='#[allow(dead_code)] enum E { Nestedx = (stringify!(1u8 => 1), 0).1 }'
expect derive-bad-name 3 '' '<stdin>:1.1-1.69: error: not a derive input: a variant name that begins with `Nested` must go on with a decimal number
  note: the derive wrapper panics on it: called `Result::unwrap()` on an `Err` value: ParseIntError { kind: InvalidDigit }' derive-map

input='#[allow(dead_code)] enum E { V = (stringify!("a" => 1; 1 => 2), 0).1 }'
expect derive-hint 1 '' '<stdin>:1.54-1.55: error: expected `,`
  help: separate the entries with `,`' derive-map

input='[256] => 1'
expect panic 101 '' '<stdin>: panic: called `Result::unwrap()` on an `Err` value: Error("number too large to fit in target type")' map

input=''
expect bad-mode 2 '' "zuk-expand: unknown mode 'maps'
(try zuk-expand --help)" maps
expect bad-option 2 '' "zuk-expand: unknown option '--prety'
(try zuk-expand --help)" --prety map
expect too-many-files 2 '' 'zuk-expand: expected a mode and at most one file
(try zuk-expand --help)' map a b
expect missing-file 2 '' "zuk-expand: cannot read $tmp/none.rs: No such file or directory" map "$tmp/none.rs"
expect directory 2 '' "zuk-expand: cannot read $tmp: Is a directory" set "$tmp"
if [ -w /dev/full ]; then
  input='1u8 => 1'
  printf '%s' "$input" | "$bin" map >/dev/full 2>"$tmp/err"
  rc=$?
  [ "$rc" = 2 ] && grep -q '^zuk-expand: cannot write the output: ' "$tmp/err" ||
    fail unwritable-output "status $rc" "$(cat "$tmp/err")"
fi

# --help names every mode, option and exit status.
"$bin" --help >"$tmp/help" || fail help-status "--help exited $?"
for want in 'usage: zuk-expand \[--pretty\] MODE \[FILE|-\]' '^  map ' '^  set ' '^  derive-map ' '^  fast-map, ' \
  '^  derive-set ' '^  --pretty ' '^  -h, --help ' '^  0 ' '^  1 ' '^  2 ' '^  3 ' '^  101 '; do
  grep -q -- "$want" "$tmp/help" || fail "help lists $want"
done

[ "$fails" = 0 ] && echo "zuk-expand: all cases passed"
exit "$fails"
