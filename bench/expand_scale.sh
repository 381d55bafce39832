#!/usr/bin/env bash
# The expansion pipeline at scale: zuk-expand end to end (lexing, expansion,
# printing) on bodies of "key{i}" => i entries, its wall time and peak
# memory from /usr/bin/time -v, and the C++ side of one zuk_map! expansion
# phase by phase (zuk_expand_bench, with each phase's ratio to generate_hash
# on the same keys).
#
# With --vs, a second pair of tools (a baseline build) runs in turn with the
# first, A B A B ..., and the medians of the pairwise ratios A/B are printed.
#
# usage: bench/expand_scale.sh [--sizes N,N,...] [--reps R]
#          ZUK_EXPAND ZUK_EXPAND_BENCH [--vs ZUK_EXPAND ZUK_EXPAND_BENCH]
set -euo pipefail

sizes=10000,100000,1000000
reps=5
usage() {
  echo "usage: $0 [--sizes N,N,...] [--reps R] ZUK_EXPAND ZUK_EXPAND_BENCH" \
    "[--vs ZUK_EXPAND ZUK_EXPAND_BENCH]" >&2
  exit 2
}
tools=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) [ $# -ge 2 ] || usage; sizes=$2; shift 2 ;;
    --reps) [ $# -ge 2 ] || usage; reps=$2; shift 2 ;;
    --vs) shift ;;
    -h | --help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) usage ;;
    *) tools+=("$1"); shift ;;
  esac
done
[ ${#tools[@]} = 2 ] || [ ${#tools[@]} = 4 ] || usage
for t in "${tools[@]}"; do [ -x "$t" ] || { echo "$t: not an executable" >&2; exit 2; }; done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian: apt-get install time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zuk-expand-scale.XXXXXX")
trap 'rm -rf "$work"' EXIT

median() {
  sort -g | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}

# run TOOL BODY: "seconds kilobytes" of one zuk-expand run (the wall time
# read here, for a finer clock than time's)
run() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/time" "$1" map "$2" >/dev/null
  t1=$(date +%s%N)
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print (b - a) / 1e9 }') $(cat "$work/time")"
}

echo "zuk-expand map BODY, end to end: median of $reps runs (wall time; peak RSS from /usr/bin/time)"
if [ ${#tools[@]} = 4 ]; then
  printf '%10s %9s %9s %10s %10s %8s %8s\n' entries "A s" "B s" "A MB" "B MB" "A/B s" "A/B MB"
else
  printf '%10s %9s %10s %12s\n' entries s MB "B/entry"
fi
IFS=, read -r -a ns <<<"$sizes"
for n in "${ns[@]}"; do
  awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) printf "    \"key%d\" => %d,\n", i, i }' >"$work/body"
  : >"$work/a" && : >"$work/b"
  for ((r = 0; r < reps; r++)); do
    run "${tools[0]}" "$work/body" >>"$work/a"
    if [ ${#tools[@]} = 4 ]; then run "${tools[2]}" "$work/body" >>"$work/b"; fi
  done
  as=$(awk '{ print $1 }' "$work/a" | median)
  am=$(awk '{ print $2 / 1024 }' "$work/a" | median)
  if [ ${#tools[@]} = 4 ]; then
    bs=$(awk '{ print $1 }' "$work/b" | median)
    bm=$(awk '{ print $2 / 1024 }' "$work/b" | median)
    rs=$(paste "$work/a" "$work/b" | awk '{ print $1 / $3 }' | median)
    rm_=$(paste "$work/a" "$work/b" | awk '{ print $2 / $4 }' | median)
    printf '%10s %9.3f %9.3f %10.1f %10.1f %7.2fx %7.2fx\n' "$n" "$as" "$bs" "$am" "$bm" "$rs" "$rm_"
  else
    printf '%10s %9.3f %10.1f %12.0f\n' "$n" "$as" "$am" "$(awk -v m="$am" -v n="$n" 'BEGIN { print m * 1048576 / n }')"
  fi
done
echo

echo "== A: ${tools[1]}"
"${tools[1]}" --sizes "$sizes" --reps "$reps"
if [ ${#tools[@]} = 4 ]; then
  echo
  echo "== B: ${tools[3]}"
  "${tools[3]}" --sizes "$sizes" --reps "$reps"
fi
