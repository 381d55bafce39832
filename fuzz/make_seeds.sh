#!/usr/bin/env bash
# Rebuilds the checked-in seed corpora in fuzz/corpus/ from the hand-written
# inputs in fuzz/seeds/ (body/: macro bodies, derive/: derive inputs), the
# macro unit's test fixtures and the bodies of the end-to-end compile-fail
# cases. Bridge seeds are those texts as input buffers, one per mode;
# literal seeds are their literal tokens and a few malformed ones.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${ZUK_FUZZ_BUILD:-$root/build-fuzz}"

cmake -S "$root" -B "$build" -G Ninja -DZUK_FUZZ=ON -DZUK_TESTS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target zuk_fuzz_seeds >/dev/null
tool="$build/fuzz/zuk_fuzz_seeds"

corpus="$here/corpus"
rm -rf "$corpus"
mkdir -p "$corpus"/{lexer,parser,expand,derive,bridge,literal}
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/body" "$scratch/derive"

# One seed per input, named by its contents.
put() {  # put DIR < contents
  local tmp="$scratch/put" sum
  cat >"$tmp"
  sum="$(sha1sum "$tmp" | cut -c1-16)"
  cp "$tmp" "$1/$sum"
}

cp "$here"/seeds/body/*.rs "$scratch/body/"
cp "$here"/seeds/derive/*.rs "$scratch/derive/"

# Fixtures: every value expression alone (parser) and as a map value.
fixtures="$root/core/macros/tests/fixtures"
if [[ -f "$fixtures/values.txt" ]]; then
  n=0
  while IFS= read -r line; do
    [[ -z "$line" || "$line" == \#* ]] && continue
    n=$((n + 1))
    printf '%s\n' "$line" | put "$corpus/parser"
    printf '1u8 => %s, 2u8 => 0\n' "$line" >"$scratch/body/value_$n.rs"
  done <"$fixtures/values.txt"
fi
for f in "$fixtures"/*.rs; do put "$corpus/lexer" <"$f"; done

# Bodies of the zuk_map!/zuk_set! (and zuk_fast_map!/zuk_fast_set!)
# invocations in the compile-fail cases.
python3 - "$root/rust/e2e/compile-fail" "$scratch/body" <<'PY'
import pathlib, re, sys
src, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
n = 0
for case in sorted(src.glob("*.rs")) if src.is_dir() else []:
    text = case.read_text()
    for m in re.finditer(r"zuk_(?:fast_)?(?:map|set)!\s*\{", text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"{": 1, "}": -1}.get(text[i], 0)
            i += 1
        n += 1
        (out / f"case_{n}.rs").write_text(text[m.end():i - 1].strip() + "\n")
PY

for f in "$scratch"/body/*.rs; do
  for d in lexer parser expand; do put "$corpus/$d" <"$f"; done
done
for f in "$scratch"/derive/*.rs; do
  for d in lexer derive; do put "$corpus/$d" <"$f"; done
done
"$tool" "$corpus/bridge" 0 "$scratch"/body/*.rs
"$tool" "$corpus/bridge" 1 "$scratch"/body/*.rs
"$tool" "$corpus/bridge" 2 "$scratch"/derive/*.rs
"$tool" "$corpus/bridge" 3 "$scratch"/derive/*.rs
"$tool" "$corpus/bridge" 4 "$scratch"/body/*.rs
"$tool" "$corpus/bridge" 5 "$scratch"/body/*.rs
"$tool" "$corpus/bridge" 6 "$scratch"/derive/*.rs
"$tool" "$corpus/bridge" 7 "$scratch"/derive/*.rs
"$tool" "$corpus/bridge" 8 "$scratch"/body/*.rs
"$tool" "$corpus/bridge" 9 "$scratch"/body/*.rs
"$tool" "$corpus/bridge" 10 "$scratch"/derive/*.rs
"$tool" "$corpus/bridge" 11 "$scratch"/derive/*.rs
"$tool" "$corpus/literal" literals "$scratch"/body/*.rs
# Literals the compiler passes on although they do not decode.
for lit in '"\q"' "'ab'" '1foo' '"a"x' '0x' '0b102' '1e' 'b"\u{41}"' "'\u{D800}'" \
  '0x_ff_u8' '0o777_u16' '0b1111_0000u8' '1_u128' "0x1$(printf 'f%.0s' {1..40})u128"; do
  printf '%s' "$lit" | put "$corpus/literal"
done

for d in "$corpus"/*; do printf '%-8s %4d seeds\n' "$(basename "$d")" "$(ls "$d" | wc -l)"; done
