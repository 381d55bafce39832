#!/usr/bin/env bash
# Builds the libFuzzer harnesses and runs each of them for a while.
#
#   fuzz/run.sh [--no-build] [--smoke | SECONDS] [HARNESS...]
#
# SECONDS per harness (default 60); --smoke is a short run of every harness,
# about a minute in all. Every run first replays the checked-in seeds
# (fuzz/corpus/H) and any crash reproducers (fuzz/regressions/H). New inputs
# collect in $ZUK_FUZZ_BUILD/fuzz-work/H, findings in
# $ZUK_FUZZ_BUILD/fuzz-findings/. ZUK_FUZZ_PARALLEL=N runs N harnesses at
# once; ZUK_JOBS caps the build's parallelism (default: every core).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${ZUK_FUZZ_BUILD:-$root/build-fuzz}"
parallel="${ZUK_FUZZ_PARALLEL:-1}"
all=(lexer literal parser expand derive bridge)

do_build=1
seconds=60
harnesses=()
for arg in "$@"; do
  case "$arg" in
    --no-build) do_build=0 ;;
    --smoke) seconds=10 ;;
    [0-9]*) seconds="$arg" ;;
    *) harnesses+=("$arg") ;;
  esac
done
[ ${#harnesses[@]} -gt 0 ] || harnesses=("${all[@]}")

if [ "$do_build" = 1 ]; then
  cmake -S "$root" -B "$build" -G Ninja -DZUK_FUZZ=ON -DZUK_TESTS=OFF \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$build" --target zuk_fuzz_all -j "${ZUK_JOBS:-$(nproc 2>/dev/null || echo 2)}"
fi

findings="$build/fuzz-findings"
mkdir -p "$findings"

# Limits: an input of a few kilobytes must neither take seconds nor need
# hundreds of megabytes. The deepest input the nesting limits accept needs
# about 550 KiB of stack under the sanitizers (100 KiB in an optimised
# build); 2 MiB leaves room for that and still overflows on any recursion the
# limits miss, well within -max_len.
fuzz_one() {
  local h="$1" bin="$build/fuzz/zuk_fuzz_$1" work="$build/fuzz-work/$1"
  local log="$findings/$h.log"
  mkdir -p "$work"
  local dirs=("$work" "$here/corpus/$h")
  [ -d "$here/regressions/$h" ] && dirs+=("$here/regressions/$h")
  local opts=()
  [ "$h" != bridge ] && opts+=(-dict="$here/rust.dict")
  local status=0
  (
    ulimit -s 2048
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -malloc_limit_mb=512 -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$findings/$h-" "${opts[@]}" "${dirs[@]}"
  ) >"$log" 2>&1 || status=$?
  local runs
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  if [ "$status" = 0 ]; then
    printf '%-7s ok      %10s executions in %ss\n' "$h" "${runs:-?}" "$seconds"
  else
    printf '%-7s FAILED  (exit %s) see %s\n' "$h" "$status" "$log"
    grep -E '^(==[0-9]+==|==zuk-fuzz==|SUMMARY|artifact_prefix|Test unit written)' "$log" \
      | head -20 | sed 's/^/        /'
    return 1
  fi
}

failed=0
running=0
pids=()
for h in "${harnesses[@]}"; do
  [ -x "$build/fuzz/zuk_fuzz_$h" ] || { echo "no harness $h in $build/fuzz" >&2; exit 2; }
  fuzz_one "$h" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
    running=$((running - 1))
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

if [ "$failed" != 0 ]; then
  echo "fuzzing found faults; reproduce with: $build/fuzz/zuk_fuzz_H FILE" >&2
  exit 1
fi
