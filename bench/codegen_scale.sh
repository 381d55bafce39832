#!/usr/bin/env bash
# Code generation at scale: zuk-gen writing a map of N string entries (read,
# check, search, write) against CMPH's command-line CHD builder on the same
# keys, in the same run, interleaved; wall time and peak memory.
#
#   key    "key0" ... as text keys, the entry's number as the value
#   words  /usr/share/dict/words shuffled, reused with numeric suffixes
#          beyond its length (random text when it is missing)
#
# Every round runs both contenders once, in alternating order, each writing a
# fresh output file. Printed per key set: the median wall time of each, the
# median of the per-round ratios zuk-gen/cmph, peak resident memory, and
# zuk-gen's peak per entry beyond its input text (zuk-gen streams its output,
# so none of the output text is resident) and beyond a run on an empty input
# (the program itself). Then one zuk-gen --verbose run: where the time goes,
# "hashing the keys" plus "searching" being what generate_hash does; and,
# with --expand, one run of zuk-expand (the macro's pipeline) on the same
# entries as a zuk_map! body.
#
# The tools are built (Release) in $ZUK_BENCH_BUILD, by default build-bench
# in this checkout, unless given.
#
# usage: bench/codegen_scale.sh [--entries N] [--rounds R] [--sets key,words]
#          [--zuk-gen PATH] [--zuk-expand PATH] [--expand] [--keep]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
# shellcheck source=../scripts/deps.sh
. "$root/scripts/deps.sh"

entries=1000000
rounds=9
sets=key,words
zuk_gen=${ZUK_GEN:-}
zuk_expand=${ZUK_EXPAND:-}
expand=0
keep=0
usage() {
  echo "usage: $0 [--entries N] [--rounds R] [--sets key,words] [--zuk-gen PATH]" \
    "[--zuk-expand PATH] [--expand] [--keep]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --entries) [ $# -ge 2 ] || usage; entries=$2; shift 2 ;;
    --rounds) [ $# -ge 2 ] || usage; rounds=$2; shift 2 ;;
    --sets) [ $# -ge 2 ] || usage; sets=$2; shift 2 ;;
    --zuk-gen) [ $# -ge 2 ] || usage; zuk_gen=$2; shift 2 ;;
    --zuk-expand) [ $# -ge 2 ] || usage; zuk_expand=$2; shift 2 ;;
    --expand) expand=1; shift ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) usage ;;
  esac
done
ensure_deps cmake ninja-build libcmph-tools wamerican time

work=$(mktemp -d "${TMPDIR:-/tmp}/zuk-codegen-scale.XXXXXX")
if [ "$keep" = 1 ]; then echo "work dir: $work" >&2; else trap 'rm -rf "$work"' EXIT; fi

if [ -z "$zuk_gen" ] || { [ "$expand" = 1 ] && [ -z "$zuk_expand" ]; }; then
  build=${ZUK_BENCH_BUILD:-$root/build-bench}
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_TESTS=OFF >/dev/null
  ninja -C "$build" zuk-gen zuk-expand >/dev/null
  zuk_gen=${zuk_gen:-$build/tools/zuk-gen}
  zuk_expand=${zuk_expand:-$build/tools/zuk-expand}
fi

# keys FILE SET: one raw key per line (cmph's input); keys are plain text
# that needs no escaping in a string literal.
keys() {
  case "$2" in
    key) awk -v n="$entries" 'BEGIN { for (i = 0; i < n; i++) printf "key%d\n", i }' >"$1" ;;
    words)
      if [ -r /usr/share/dict/words ]; then
        grep -v '["\\]' /usr/share/dict/words | sort -u | shuf --random-source=<(yes) >"$work/dict"
      else
        echo "note: no /usr/share/dict/words; random words instead" >&2
        awk 'BEGIN { srand(7); for (i = 0; i < 100000; i++) { s = ""; l = 1 + int(rand() * 12)
          for (j = 0; j < l; j++) s = s sprintf("%c", 97 + int(rand() * 26)); print s } }' |
          sort -u >"$work/dict"
      fi
      awk -v n="$entries" 'NR == FNR { w[c++] = $0; next } END {
          for (i = 0; i < n; i++) { r = int(i / c); printf "%s%s\n", w[i % c], (r ? r : "") } }' \
        "$work/dict" /dev/null >"$1"
      ;;
    *) echo "unknown key set $2" >&2; exit 2 ;;
  esac
}

now() { date +%s%N; }
median() {
  sort -g | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
# timed NAME CMD...: appends "ns kb" for one run to $work/NAME.runs
timed() {
  local name=$1 t0 t1
  shift
  t0=$(now)
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null
  t1=$(now)
  echo "$((t1 - t0)) $(cat "$work/rss")" >>"$work/$name.runs"
}

gen_args=(map --key-type "&'static str" --value-type u32)
printf '' | /usr/bin/time -f '%M' -o "$work/rss" "$zuk_gen" "${gen_args[@]}" >/dev/null
base_kb=$(cat "$work/rss")

echo "Code generation of a map with $entries string entries: $rounds interleaved rounds"
echo "(zuk-gen at $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?');" \
  "$(nproc) CPUs; load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '\n%-6s %10s %10s %14s %10s %10s %14s\n' set zuk-gen cmph "zuk-gen/cmph" \
  "zuk-gen" cmph "zuk-gen B/entry"
printf '%-6s %10s %10s %14s %10s %10s %14s\n' "" "ms" "ms" "median ratio" "peak MB" "peak MB" \
  "beyond input"
IFS=, read -r -a set_list <<<"$sets"
for set in "${set_list[@]}"; do
  keys "$work/$set.keys" "$set"
  awk '{ printf "\"%s\"\t%d\n", $0, NR - 1 }' "$work/$set.keys" >"$work/$set.tsv"
  input_bytes=$(stat -c %s "$work/$set.tsv")
  : >"$work/gen.runs"
  : >"$work/cmph.runs"
  for ((r = 0; r < rounds; r++)); do
    rm -f "$work/out.rs" "$work/out.mph"
    if ((r % 2)); then
      timed cmph cmph -a chd -g -m "$work/out.mph" "$work/$set.keys"
      timed gen "$zuk_gen" "${gen_args[@]}" "$work/$set.tsv" -o "$work/out.rs"
    else
      timed gen "$zuk_gen" "${gen_args[@]}" "$work/$set.tsv" -o "$work/out.rs"
      timed cmph cmph -a chd -g -m "$work/out.mph" "$work/$set.keys"
    fi
  done
  paste -d' ' "$work/gen.runs" "$work/cmph.runs" | awk '{ print $1 / $3 }' >"$work/ratios"
  gen_ms=$(awk '{ print $1 / 1e6 }' "$work/gen.runs" | median)
  cmph_ms=$(awk '{ print $1 / 1e6 }' "$work/cmph.runs" | median)
  gen_kb=$(awk '{ print $2 }' "$work/gen.runs" | sort -n | tail -1)
  cmph_kb=$(awk '{ print $2 }' "$work/cmph.runs" | sort -n | tail -1)
  printf '%-6s %10.0f %10.0f %13.2fx %10.1f %10.1f %14s\n' "$set" "$gen_ms" "$cmph_ms" \
    "$(median <"$work/ratios")" "$(awk -v k="$gen_kb" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$cmph_kb" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$gen_kb" -v b="$base_kb" -v inb="$input_bytes" -v n="$entries" \
      'BEGIN { printf "%.0f (%.0f)", (k * 1024 - inb) / n, ((k - b) * 1024 - inb) / n }')"
  out_bytes=$(stat -c %s "$work/out.rs")
  echo "       input $((input_bytes / 1000000)) MB, output $((out_bytes / 1000000)) MB;" \
    "ratios $(sort -g "$work/ratios" | awk '{ printf "%s%.2f", (NR > 1 ? " " : ""), $1 }')"
done
echo
echo "B/entry: peak resident memory less the input text, per entry; in parentheses also"
echo "less the peak of a run on an empty input ($((base_kb / 1024)) MB: the program and its libraries)."

set=${set_list[0]}
echo
echo "Where zuk-gen's time goes (one run, set $set):"
rm -f "$work/out.rs"
"$zuk_gen" "${gen_args[@]}" "$work/$set.tsv" -o "$work/out.rs" --verbose 2>&1 | sed 's/^zuk-gen: /  /'

if [ "$expand" = 1 ]; then
  awk -F'\t' '{ print $1 " => " $2 "," }' "$work/$set.tsv" >"$work/body.rs"
  : >"$work/expand.runs"
  timed expand "$zuk_expand" map "$work/body.rs"
  read -r ns kb <"$work/expand.runs"
  echo
  echo "The macro's pipeline on the same entries (zuk-expand, one run): $((ns / 1000000)) ms," \
    "peak $((kb / 1024)) MB"
fi
