#!/usr/bin/env bash
# Compile-time cost of a zuk_map! table against the same table written out
# by hand. Generates, in a temporary Cargo workspace, one library crate per
# variant, all depending on rust/zuk (path dependency):
#
#   macro      static TABLE: zuk::Map<&str, u32> = zuk::zuk_map! { "key0" => 0, ... };
#   hand       static TABLE: [(&str, u32); N] = [("key0", 0), ...];
#   generic    static TABLE: zuk::Slice<(&str, u32)> = zuk::Slice::Static(&[...]);
#              the hand table behind a generic type, as the expansion has it
#   expanded   the macro's expansion pasted in as source (needs zuk-expand):
#              rustc's work on the generated tokens without running the macro
#   typed      the same, with the entries' slice given its element type
#              `(&'static str, _)`: shows how much of rustc's extra work is
#              region inference over the generic element type
#
# The dependencies are built once (shared target dir). Then each variant's
# source is touched and rebuilt, interleaved, REPS times; only the top crate
# recompiles. Printed: the median wall time per variant and mode (debug as
# cargo does it, i.e. incremental; debug without incremental; release) and
# the ratio macro/hand, and with zuk-expand the median of the rebuild-by-rebuild
# ratios macro/expanded.
#
# --profile adds where the macro crate's time goes: rustc's passes
# (-Z time-passes via RUSTC_BOOTSTRAP, non-incremental), the C++ core's
# phases (zuk_expand_bench, when given), and a perf split of rustc's CPU
# samples into C++ core / Rust shim / proc-macro bridge / rustc (when perf
# works).
#
# --vs ROOT adds the variant `base`: the macro crate built against another
# checkout's rust/zuk (its own workspace and target dir), rebuilt interleaved
# with the others, so that a change to the macro path is measured before and
# after in one run (macro/base, and base/expanded next to macro/expanded).
# --variants LIST (comma-separated, from macro,hand,generic,expanded,typed)
# leaves the others out, for a long run of the pairs that matter; it must
# keep macro and hand (the no-op build is hand's).
#
# --keys words gives the entries 8-letter pseudo-random words instead of
# "key0", "key1", ...: rustc's proc-macro client interns every symbol with a
# hash under which strings sharing a prefix crowd a few buckets, so the
# default keys cost the macro more than keys without a common prefix do.
#
# usage: bench/compile_time.sh [--entries N] [--reps R] [--no-release] [--profile]
#          [--keys key|words] [--zuk-expand PATH] [--expand-bench PATH] [--keep]
#          [--vs ROOT] [--variants LIST]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
# shellcheck source=../scripts/deps.sh
. "$root/scripts/deps.sh"

entries=10000
reps=5
release=1
profile=0
keep=0
keys=key
zuk_expand=${ZUK_EXPAND:-}
expand_bench=${ZUK_EXPAND_BENCH:-}
vs=
only=
usage() {
  echo "usage: $0 [--entries N] [--reps R] [--no-release] [--profile]" \
    "[--keys key|words] [--zuk-expand PATH] [--expand-bench PATH] [--keep]" \
    "[--vs ROOT] [--variants LIST]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --entries) [ $# -ge 2 ] || usage; entries=$2; shift 2 ;;
    --reps) [ $# -ge 2 ] || usage; reps=$2; shift 2 ;;
    --no-release) release=0; shift ;;
    --profile) profile=1; shift ;;
    --keys) [ $# -ge 2 ] || usage; keys=$2; shift 2 ;;
    --zuk-expand) [ $# -ge 2 ] || usage; zuk_expand=$2; shift 2 ;;
    --expand-bench) [ $# -ge 2 ] || usage; expand_bench=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --vs) [ $# -ge 2 ] || usage; vs=$(cd "$2" && pwd); shift 2 ;;
    --variants) [ $# -ge 2 ] || usage; only=$2; shift 2 ;;
    -h | --help) sed -n '2,43p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) usage ;;
  esac
done
command -v cargo >/dev/null || ensure_deps
for tool in zuk_expand expand_bench; do
  path=${!tool}
  if [ -n "$path" ] && [ ! -x "$path" ]; then
    echo "note: $path is not an executable; going on without it" >&2
    printf -v "$tool" '%s' ""
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zuk-compile-time.XXXXXX")
if [ "$keep" = 1 ]; then echo "work dir: $work" >&2; else trap 'rm -rf "$work"' EXIT; fi
export CARGO_TARGET_DIR="$work/target"

variants=(macro hand generic)
[ -n "$zuk_expand" ] && variants+=(expanded typed)
if [ -n "$only" ]; then
  kept=()
  for v in "${variants[@]}"; do
    case ",$only," in *",$v,"*) kept+=("$v") ;; esac
  done
  for v in macro hand; do
    case " ${kept[*]} " in *" $v "*) ;; *) echo "--variants must keep macro and hand" >&2; exit 2 ;; esac
  done
  variants=("${kept[@]}")
fi
members=("${variants[@]}")
[ -n "$vs" ] && variants+=(base)
has() { case " ${variants[*]} " in *" $1 "*) return 0 ;; esac; return 1; }

# ---- sources ----------------------------------------------------------------
case "$keys" in
  key) awk -v n="$entries" 'BEGIN { for (i = 0; i < n; i++) print "key" i }' ;;
  # A fixed linear congruential stream, so every run has the same words.
  words) awk -v n="$entries" 'BEGIN {
      x = 12345; m = 4294967296
      while (count < n) {
        w = ""
        for (j = 0; j < 8; j++) { x = (69069 * x + 1) % m; w = w sprintf("%c", 97 + int(x / 65536) % 26) }
        if (!(w in seen)) { seen[w] = 1; print w; count++ }
      }
    }' ;;
  *) usage ;;
esac >"$work/keys.txt"
awk '{ printf "    \"%s\" => %d,\n", $0, NR - 1 }' "$work/keys.txt" >"$work/body.txt"
pairs() { awk '{ printf "    (\"%s\", %d),\n", $0, NR - 1 }' "$work/keys.txt"; }

{
  echo '[workspace]'
  printf 'members = [%s]\n' "$(printf '"%s", ' "${members[@]}" | sed 's/, $//')"
  echo 'resolver = "2"'
} >"$work/Cargo.toml"

# The base variant is a workspace of its own: two path dependencies named
# zuk cannot share one lock file.
crate_dir() { if [ "$1" = base ]; then echo "$work/base-ws/base"; else echo "$work/$1"; fi; }
for v in "${variants[@]}"; do
  dir=$(crate_dir "$v")
  from=$root
  [ "$v" = base ] && from=$vs
  mkdir -p "$dir/src"
  cat >"$dir/Cargo.toml" <<EOF
[package]
name = "zuk_ct_$v"
version = "0.0.0"
edition = "2021"
publish = false

[dependencies]
zuk = { path = "$from/rust/zuk" }
EOF
done
if [ -n "$vs" ]; then
  printf '[workspace]\nmembers = ["base"]\nresolver = "2"\n' >"$work/base-ws/Cargo.toml"
fi

map_lookup='pub fn lookup(k: &str) -> Option<u32> { TABLE.get(k).copied() }'
{
  echo "pub static TABLE: zuk::Map<&'static str, u32> = zuk::zuk_map! {"
  cat "$work/body.txt"
  echo '};'
  echo "$map_lookup"
} >"$work/macro/src/lib.rs"
if [ -n "$vs" ]; then cp "$work/macro/src/lib.rs" "$work/base-ws/base/src/lib.rs"; fi

{
  echo "pub static TABLE: [(&str, u32); $entries] = ["
  pairs
  echo '];'
  echo 'pub fn lookup(k: &str) -> Option<u32> { TABLE.iter().find(|e| e.0 == k).map(|e| e.1) }'
} >"$work/hand/src/lib.rs"

has generic && {
  echo 'pub static TABLE: zuk::Slice<(&str, u32)> = zuk::Slice::Static(&['
  pairs
  echo ']);'
  echo 'pub fn lookup(k: &str) -> Option<u32> {'
  echo '    TABLE.as_slice().iter().find(|e| e.0 == k).map(|e| e.1)'
  echo '}'
} >"$work/generic/src/lib.rs"

if [ -n "$zuk_expand" ]; then
  {
    echo "pub static TABLE: zuk::Map<&'static str, u32> ="
    "$zuk_expand" map "$work/body.txt"
    echo ';'
    echo "$map_lookup"
  } >"$work/expanded/src/lib.rs"
  has typed && sed "s/entries : zuk :: Slice :: Static/entries : zuk :: Slice :: < (\& 'static str , _) > :: Static/" \
    "$work/expanded/src/lib.rs" >"$work/typed/src/lib.rs"
  has typed && { grep -q "Slice :: < (& 'static str" "$work/typed/src/lib.rs" ||
    echo "note: the expansion's form changed; the typed variant equals the expanded one" >&2; }
fi

# ---- timing -----------------------------------------------------------------
now() { date +%s%N; }
median() {
  sort -n | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
ms() { awk -v ns="$1" 'BEGIN { printf "%.0f", ns / 1e6 }'; }
cargo_env=()  # CARGO_INCREMENTAL=0 for the non-incremental mode
build() {  # build VARIANT [cargo flags...]
  local v=$1 ws=$work target=$work/target
  shift
  [ "$v" = base ] && ws=$work/base-ws target=$work/base-target
  (cd "$ws" && env ${cargo_env[@]+"${cargo_env[@]}"} CARGO_TARGET_DIR="$target" \
    cargo build --offline -q -p "zuk_ct_$v" "$@")
}

declare -A med
modes=(debug debug-noinc)
[ "$release" = 1 ] && modes+=(release)

run_mode() {  # run_mode MODE
  local mode=$1 flags=()
  cargo_env=()
  case "$mode" in
    debug) ;;
    debug-noinc) cargo_env=(CARGO_INCREMENTAL=0) ;;
    release) flags=(--release) ;;
  esac
  echo "== $mode: warm-up build of the dependencies and of each crate" >&2
  local v r t0 t1
  for v in "${variants[@]}"; do build "$v" ${flags[@]+"${flags[@]}"}; done
  for v in "${variants[@]}" noop; do : >"$work/times.$mode.$v"; done
  echo "== $mode: $reps rebuilds of each crate" >&2
  for ((r = 0; r < reps; r++)); do
    for v in "${variants[@]}"; do
      touch "$(crate_dir "$v")/src/lib.rs"
      t0=$(now)
      build "$v" ${flags[@]+"${flags[@]}"}
      t1=$(now)
      echo $((t1 - t0)) >>"$work/times.$mode.$v"
    done
    # Nothing to do: what cargo itself costs per build.
    t0=$(now)
    build hand ${flags[@]+"${flags[@]}"}
    t1=$(now)
    echo $((t1 - t0)) >>"$work/times.$mode.noop"
  done
  for v in "${variants[@]}" noop; do
    med[$mode.$v]=$(median <"$work/times.$mode.$v")
  done
}

for mode in "${modes[@]}"; do run_mode "$mode"; done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
net_ratio() { awk -v a="$1" -v b="$2" -v c="$3" 'BEGIN { printf "%.2fx", (a - c) / (b - c) }'; }
# pair_ratio MODE A B: the median of the rebuild-by-rebuild ratios A/B
pair_ratio() {
  paste "$work/times.$1.$2" "$work/times.$1.$3" | awk '{ print $1 / $2 }' | median |
    awk '{ printf "%.2fx", $1 }'
}

echo
echo "Compile time of one crate with a $entries-entry table: median of $reps rebuilds, ms"
cell() { if [ -n "${med[$1.$2]:-}" ]; then ms "${med[$1.$2]}"; else echo -; fi; }
pair() { if [ -n "${med[$1.$2]:-}" ] && [ -n "${med[$1.$3]:-}" ]; then pair_ratio "$@"; else echo -; fi; }
cols=(mode macro hand generic expanded typed macro/hand no-op net-ratio macro/expanded)
[ -n "$vs" ] && cols+=(base macro/base base/expanded)
row() { printf '%-12s %7s %7s %8s %9s %6s %11s %7s %10s %15s' "$@"; }
row "${cols[@]:0:10}"
[ -n "$vs" ] && printf ' %7s %11s %14s' "${cols[@]:10}"
echo
for mode in "${modes[@]}"; do
  row "$mode" "$(cell "$mode" macro)" "$(cell "$mode" hand)" "$(cell "$mode" generic)" \
    "$(cell "$mode" expanded)" "$(cell "$mode" typed)" \
    "$(ratio "${med[$mode.macro]}" "${med[$mode.hand]}")" "$(cell "$mode" noop)" \
    "$(net_ratio "${med[$mode.macro]}" "${med[$mode.hand]}" "${med[$mode.noop]}")" \
    "$(pair "$mode" macro expanded)"
  [ -n "$vs" ] && printf ' %7s %11s %14s' "$(cell "$mode" base)" "$(pair "$mode" macro base)" \
    "$(pair "$mode" base expanded)"
  echo
done
echo "no-op: cargo with nothing to rebuild; net-ratio: macro/hand with the no-op subtracted"
echo "from both. Target: macro/hand within 1.30x. macro/expanded: the median of the"
echo "rebuild-by-rebuild ratios against the same table written in the emitted form."
[ -n "$vs" ] && echo "base: the macro crate against $vs; its ratios are medians of rebuild-by-rebuild ratios too."
if [ -n "$vs" ] || [ -n "$zuk_expand" ]; then
  echo "Spread of the rebuild-by-rebuild ratios (min .. max):"
  for mode in "${modes[@]}"; do
    for p in macro:expanded macro:base base:expanded; do
      a=${p%%:*} b=${p##*:}
      [ -s "$work/times.$mode.$a" ] && [ -s "$work/times.$mode.$b" ] || continue
      paste "$work/times.$mode.$a" "$work/times.$mode.$b" | awk -v m="$mode" -v p="$a/$b" '
        { r = $1 / $2; if (NR == 1 || r < lo) lo = r; if (NR == 1 || r > hi) hi = r }
        END { printf "  %-12s %-15s %.2fx .. %.2fx\n", m, p, lo, hi }'
    done
  done
fi

[ "$profile" = 1 ] || exit 0

# ---- profile ----------------------------------------------------------------
echo
echo "Where the time goes (non-incremental debug builds of the top crate)"
passes() {  # passes VARIANT: "pass seconds" lines from rustc -Z time-passes
  touch "$work/$1/src/lib.rs"
  (cd "$work" && RUSTC_BOOTSTRAP=1 CARGO_INCREMENTAL=0 \
    cargo rustc --offline -q -p "zuk_ct_$1" -- -Z time-passes 2>&1) |
    awk '/^time:/ { t = $2; sub(/;/, "", t); print $NF, t }'
}
for v in "${members[@]}"; do
  for ((r = 0; r < 3; r++)); do passes "$v"; done >"$work/passes.$v"
done
pass() {  # pass VARIANT NAME: median seconds over the runs, in ms
  awk -v p="$2" '$1 == p { print $2 * 1000 }' "$work/passes.$1" | median
}
printf '%-10s %8s %9s %12s %12s %9s\n' variant total expand type-check borrowck codegen
for v in "${members[@]}"; do
  printf '%-10s %8.0f %9.0f %12.0f %12.0f %9.0f\n' "$v" "$(pass "$v" total)" \
    "$(pass "$v" expand_crate)" "$(pass "$v" type_check_crate)" \
    "$(pass "$v" MIR_borrow_checking)" "$(pass "$v" codegen_crate)"
done
echo "ms, median of 3, from rustc -Z time-passes. expand: all macro expansion, i.e. running"
echo "zuk_map! (shim, bridge, C++ core) and rustc parsing its output. The rest of codegen"
echo "(LLVM) runs on other threads and is left out."

if [ -n "$expand_bench" ]; then
  echo
  "$expand_bench" --entries "$entries"
fi

if command -v perf >/dev/null && perf record -q -e cycles:u -o "$work/probe.perf" -- true >/dev/null 2>&1; then
  : >"$work/perf.txt"
  for ((r = 0; r < reps; r++)); do
    touch "$work/macro/src/lib.rs"
    (cd "$work" && CARGO_INCREMENTAL=0 perf record -q -e cycles:u -F 1500 -o "$work/run.perf" -- \
      cargo build --offline -q -p zuk_ct_macro) >/dev/null 2>&1
    perf report -i "$work/run.perf" --stdio --no-children -n --no-demangle --comm rustc \
      --sort dso,sym 2>/dev/null | awk '/^ +[0-9.]+%/' >>"$work/perf.txt"
  done
  echo
  echo "rustc's user-mode CPU samples while building the macro crate ($reps runs pooled)"
  # Rust symbols are v0 (_R...) or legacy-mangled with a hash (...17h<hex>E);
  # anything else in the proc-macro library is the C++ core.
  awk -v runs="$reps" '
    {
      n = $2; dso = $3; sym = $5
      if (dso ~ /libzuk_macros/) {
        if (sym ~ /^_R/ || sym ~ /17h[0-9a-f]+E$/)
          cat = (sym ~ /zuk_macros/) ? "macro: Rust shim (zuk_macros)" : "macro: proc_macro client bridge"
        else cat = "macro: C++ core"
      } else if (dso ~ /librustc_driver/) {
        if (sym ~ /proc_macro/) cat = "rustc: proc-macro server"
        else if (sym ~ /rustc_expand|rustc_parse|rustc_lexer/) cat = "rustc: expansion and parsing"
        else cat = "rustc: everything else"
      } else if (dso ~ /LLVM/) cat = "LLVM"
      else cat = "allocator, libc, loader"
      s[cat] += n; total += n
    }
    END {
      for (c in s) printf "  %5.1f%%  ~%4.0f ms  %s\n", 100 * s[c] / total, s[c] / runs / 1.5, c
    }' "$work/perf.txt" | sort -rn
  echo "  (ms estimated from the 1500 Hz sampling rate, per build; allocator and libc time"
  echo "  is not attributed to its caller)"
fi
