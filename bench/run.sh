#!/usr/bin/env bash
# Builds the benchmarks (Release, own build dir) and runs them: the generator
# at 1k..1M keys, the expansion pipeline at 10k..1M entries, then the
# compile-time comparison with its profile.
#
# usage: bench/run.sh [--quick] [--no-generator] [--no-pipeline] [--no-compile-time]
#   --quick   sizes up to 100k and 3 rebuilds per crate, no release builds
# Environment: ZUK_BENCH_BUILD (build dir, default $TMPDIR/zuk-bench-build),
# JOBS (parallel compile jobs, default 4).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
# shellcheck source=../scripts/deps.sh
. "$root/scripts/deps.sh"

quick=0 generator=1 pipeline=1 compile_time=1
for a in "$@"; do
  case "$a" in
    --quick) quick=1 ;;
    --no-generator) generator=0 ;;
    --no-pipeline) pipeline=0 ;;
    --no-compile-time) compile_time=0 ;;
    *) echo "usage: $0 [--quick] [--no-generator] [--no-pipeline] [--no-compile-time]" >&2; exit 2 ;;
  esac
done

# cmph (the CHD comparison) and the word list are optional to the build;
# installing them here keeps runs comparable.
ensure_deps cmake ninja-build libcmph-dev wamerican time

build=${ZUK_BENCH_BUILD:-${TMPDIR:-/tmp}/zuk-bench-build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUK_BENCH=ON \
  -DZUK_TESTS=OFF >/dev/null
ninja -C "$build" -j "${JOBS:-4}" zuk_generator_bench zuk_expand_bench zuk-expand >/dev/null

echo "zuk benchmarks at $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')" \
  "$(git -C "$root" status --porcelain 2>/dev/null | grep -q . && echo '(work tree has changes)')"
echo "machine: $(nproc) CPUs, $(uname -sr); load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

if [ "$generator" = 1 ]; then
  sizes=1000,10000,100000,1000000
  [ "$quick" = 1 ] && sizes=1000,10000,100000
  "$build/bench/zuk_generator_bench" --sizes "$sizes" --tsv "$build/generator.tsv"
  echo "(tab-separated figures: $build/generator.tsv)"
  echo
fi

if [ "$pipeline" = 1 ]; then
  sizes=10000,100000,1000000
  [ "$quick" = 1 ] && sizes=10000,100000
  bash "$here/expand_scale.sh" --sizes "$sizes" "$build/tools/zuk-expand" "$build/bench/zuk_expand_bench"
  echo
fi

if [ "$compile_time" = 1 ]; then
  args=(--profile --zuk-expand "$build/tools/zuk-expand" --expand-bench "$build/bench/zuk_expand_bench")
  [ "$quick" = 1 ] && args+=(--reps 3 --no-release)
  bash "$here/compile_time.sh" "${args[@]}"
fi
