#!/usr/bin/env bash
# zuk-gen --lang c++ against gperf 3.1 on C keywords and on 1,000, 10,000 and
# 100,000 identifiers: the time to generate a table (gperf with its default
# options and with -k'*', under a time limit at 100,000), then lookup speed,
# hits and misses apart, of zuk::fast_map, zuk::map, gperf's table,
# std::unordered_map and a sorted std::array with std::lower_bound; and of
# zuk::ordered_map, and zuk::fast_map ignoring ASCII case against a
# std::unordered_map of lower-cased keys and queries.
#
#   bench/cpp/run.sh [--quick] [--limit SECONDS] [--out DIR] [--lookups-only]
#
# --quick: one generation round and no 100,000-key set. --lookups-only
# reuses the tables of an earlier run in DIR. --limit bounds each
# gperf run at 100,000 keys (default 120 s). Contenders alternate within a
# round; ratios are taken round by round, and medians reported. Results:
# DIR/generation.tsv and DIR/lookup.tsv (DIR defaults to /tmp/zuk-bench-cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
. scripts/deps.sh
ensure_deps cmake ninja-build gperf

quick=0
lookups_only=0
limit=120
out="${TMPDIR:-/tmp}/zuk-bench-cpp"
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --lookups-only) lookups_only=1 ;;
    --limit) limit="$2"; shift ;;
    --out) out="$2"; shift ;;
    *) echo "usage: bench/cpp/run.sh [--quick] [--limit SECONDS] [--out DIR] [--lookups-only]" >&2; exit 2 ;;
  esac
  shift
done
mkdir -p "$out"
build="$root/build-bench-cpp"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_TESTS=OFF >/dev/null
cmake --build "$build" --target zuk-gen >/dev/null
gen="$build/tools/zuk-gen"

# ---- key sets ----------------------------------------------------------------
# Identifiers as programs name things: one to three words, snake_case,
# camelCase or run together, some with a number; unique even ignoring ASCII
# case, in a fixed order.
identifiers() {  # identifiers COUNT SEED
  awk -v n="$1" -v seed="$2" 'BEGIN {
    srand(seed)
    nw = split("get set is has make new old user name file path size count index value key " \
               "item list map node tree data buf len str ptr tmp max min num id type info " \
               "config state error init read write open close parse load save update remove " \
               "find sort push pop begin end first last next prev left right top bottom start " \
               "stop http json xml sql io net os db cache pool queue stack frame page block " \
               "token lexer render draw color font text image audio event handler", w, " ")
    while (count < n) {
      parts = 1 + int(rand() * 3); style = int(rand() * 3); s = ""
      for (p = 0; p < parts; p++) {
        x = w[1 + int(rand() * nw)]
        if (style == 1 && p > 0) x = toupper(substr(x, 1, 1)) substr(x, 2)
        s = s (p > 0 && style == 0 ? "_" : "") x
      }
      if (rand() < 0.4) s = s int(rand() * 100)
      if (!(tolower(s) in seen)) { seen[tolower(s)] = 1; print s; count++ }
    }
  }'
}
keywords="auto break case char const continue default do double else enum extern float for goto
if inline int long register restrict return short signed sizeof static struct switch typedef
union unsigned void volatile while _Alignas _Alignof _Atomic _Bool _Complex _Generic _Imaginary
_Noreturn _Static_assert _Thread_local"

sets=(keywords 1000 10000)
[ "$quick" -eq 1 ] || sets+=(100000)
for set in "${sets[@]}"; do
  [ "$lookups_only" -eq 0 ] || break
  if [ "$set" = keywords ]; then
    tr ' ' '\n' <<<"$keywords" | tr -s '\n' | grep . >"$out/$set.keys"
    identifiers 2000 7 | grep -ivxFf "$out/$set.keys" | awk 'NR <= 1000' >"$out/$set.misses"
  else
    identifiers $((2 * set)) "$set" >"$out/$set.all"
    head -n "$set" "$out/$set.all" >"$out/$set.keys"
    tail -n "$set" "$out/$set.all" >"$out/$set.misses"
  fi
  # zuk-gen's input (value = line number) and gperf's.
  awk '{ printf "\"%s\"\t%d\n", $0, NR }' "$out/$set.keys" >"$out/$set.tsv"
  {
    echo 'struct gperf_entry { const char* name; int value; };'
    echo '%%'
    awk '{ printf "%s, %d\n", $0, NR }' "$out/$set.keys"
  } >"$out/$set.gperf"
done

# ---- generation ------------------------------------------------------------
now() { date +%s%N; }
# time_one LIMIT OUTPUT COMMAND...: seconds, or "timeout" past LIMIT.
time_one() {
  local lim=$1 dest=$2
  shift 2
  local start end status=0
  start=$(now)
  timeout "$lim" "$@" >"$dest" 2>/dev/null || status=$?
  end=$(now)
  if [ "$status" -eq 124 ]; then echo timeout; elif [ "$status" -ne 0 ]; then echo failed; else
    awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
  fi
}
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

gperf_args=(-t -C -L C++ -Z GperfHash)
[ "$lookups_only" -eq 1 ] ||
  printf 'set\tkeys\tzuk-gen s\tgperf s\tgperf -k* s\tgperf / zuk-gen\tgperf -k* / zuk-gen\n' >"$out/generation.tsv"
for set in "${sets[@]}"; do
  [ "$lookups_only" -eq 0 ] || break
  n=$(wc -l <"$out/$set.keys")
  rounds=5
  lim=3600
  [ "$set" = 10000 ] && rounds=3
  [ "$set" = 100000 ] && rounds=1 && lim=$limit
  [ "$quick" -eq 1 ] && rounds=1
  : >"$out/$set.times"
  for ((r = 0; r < rounds; r++)); do
    z=$(time_one 3600 "$out/$set.fast.hpp" "$gen" map --lang c++ --family fast \
      --key-type std::string_view --value-type int --name FAST "$out/$set.tsv")
    g=$(time_one "$lim" "$out/$set.gperf.cpp" gperf "${gperf_args[@]}" "$out/$set.gperf")
    k=$(time_one "$lim" "$out/$set.gperf-k.cpp" gperf "${gperf_args[@]}" '-k*' "$out/$set.gperf")
    printf '%s\t%s\t%s\n' "$z" "$g" "$k" >>"$out/$set.times"
  done
  col() { cut -f"$1" "$out/$set.times" | { grep -vx 'timeout\|failed' || true; } | median; }
  # A ratio per round, then their median; a timeout gives a lower bound.
  ratio() {
    awk -F'\t' -v c="$1" -v lim="$lim" '{
      if ($c == "timeout") { printf ">%.0f\n", lim / $1 } else if ($c != "failed") printf "%.1f\n", $c / $1
    }' "$out/$set.times" | sort -g | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "-") }'
  }
  zg=$(col 1)
  gd=$(col 2)
  gk=$(col 3)
  if grep -q timeout <(cut -f2 "$out/$set.times"); then
    gd="timeout (>$lim)"
    rm -f "$out/$set.gperf.cpp"  # cut short: no table to look up in
  fi
  grep -q timeout <(cut -f3 "$out/$set.times") && gk="timeout (>$lim)"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$set" "$n" "$zg" "$gd" "$gk" "$(ratio 2)" "$(ratio 3)" \
    >>"$out/generation.tsv"
done
echo "== generation (seconds, medians of $([ "$quick" -eq 1 ] && echo 1 || echo '5, 5, 3 and 1') rounds)"
column -t -s $'\t' "$out/generation.tsv"

# ---- lookups ---------------------------------------------------------------
printf 'set\tqueries\tcontender\tns/lookup\tx gperf\tx unordered_map\tx fast_map\tx lower-cased unordered_map\n' \
  >"$out/lookup.tsv"
for set in "${sets[@]}"; do
  table() {  # table NAME ZUK-GEN-ARGS...
    local name=$1
    shift
    "$gen" map --lang c++ --key-type std::string_view --value-type int --name "$name" "$@" \
      "$out/$set.tsv" -o "$out/$set.$name.hpp"
  }
  table SIP
  table ORDERED --family ordered
  table FOLDED --family fast --ignore-ascii-case
  {
    echo '#include <algorithm>'
    echo '#include <array>'
    echo "#include \"$set.fast.hpp\""
    for name in SIP ORDERED FOLDED; do echo "#include \"$set.$name.hpp\""; done
    echo "inline constexpr std::array<std::pair<std::string_view, int>, $(wc -l <"$out/$set.keys")> SORTED = {{"
    LC_ALL=C awk '{ printf "    {{\"%s\", %d}, %d},\n", $0, length($0), NR }' "$out/$set.keys" |
      LC_ALL=C sort -t'"' -k2,2
    echo '}};'
  } >"$out/$set.tables.hpp"
  defs=()
  if [ -s "$out/$set.gperf.cpp" ]; then
    echo "#include \"$set.gperf.cpp\"" >>"$out/$set.tables.hpp"
    echo '#define GPERF_FIND GperfHash::in_word_set' >>"$out/$set.tables.hpp"
  else
    defs+=(-DBENCH_NO_GPERF)
  fi
  cp "$out/$set.tables.hpp" "$out/tables.hpp"
  c++ -std=c++20 -O2 -DNDEBUG -w "${defs[@]}" -I "$out" -I "$root/core/cpp-runtime/include" \
    "$root/bench/cpp/lookup.cpp" -o "$out/lookup-$set"
  "$out/lookup-$set" "$set" "$out/$set.keys" "$out/$set.misses" >>"$out/lookup.tsv"
done
echo "== lookups (medians of 21 rounds; ratios per round)"
column -t -s $'\t' "$out/lookup.tsv"
