#!/usr/bin/env bash
# Lookup benchmark: zuk::Map against the std HashMap (default and Fx-style
# hasher), BTreeMap, binary search and match. Builds in release, runs every
# case hot and cold, prints the ratio tables and writes lookup.tsv and the
# plots lookup.svg and lookup-cold.svg.
#
# usage: bash bench/lookup/run.sh [--quick] [--no-cold] [--rounds N] [--out DIR]
#   --quick    sizes up to 4,096, fewer rounds, written to $TMPDIR/zuk-lookup
#   --no-cold  skip the cold cases (tables larger than the last-level cache)
#   --rounds N rounds per case (default 21 hot, 7 cold; quick 5 and 3)
#   --out DIR  where the tables and plots go (default: this directory)
# Environment: CARGO_TARGET_DIR (default bench/lookup/target),
# ZUK_LOOKUP_WORDS (word list, default /usr/share/dict/words).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
quick=0 cold=1 rounds="" cold_rounds="" out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --no-cold) cold=0 ;;
    --rounds) rounds=$2; cold_rounds=$2; shift ;;
    --out) out=$2; shift ;;
    *) sed -n '2,13p' "$0" >&2; exit 2 ;;
  esac
  shift
done

# The word list for the text keys, gnuplot for the plots.
need=()
[ -n "${ZUK_LOOKUP_WORDS:-}" ] || [ -e /usr/share/dict/words ] || need+=(wamerican)
command -v gnuplot >/dev/null || need+=(gnuplot-nox)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null && sudo=sudo
  echo "==> installing: ${need[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >/dev/null && $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
[ -d "$HOME/.cargo/bin" ] && export PATH="$HOME/.cargo/bin:$PATH"

if [ "$quick" = 1 ]; then
  export ZUK_LOOKUP_SIZES=16,256,4096
  rounds=${rounds:-5} cold_rounds=${cold_rounds:-3}
  out=${out:-${TMPDIR:-/tmp}/zuk-lookup}
else
  export ZUK_LOOKUP_SIZES=16,256,4096,65536
  rounds=${rounds:-21} cold_rounds=${cold_rounds:-7}
  out=${out:-$here}
fi
mkdir -p "$out"

echo "==> building (release, sizes $ZUK_LOOKUP_SIZES)" >&2
cargo build --release --quiet --manifest-path "$here/Cargo.toml"
target=${CARGO_TARGET_DIR:-$here/target}

args=(--rounds "$rounds" --tsv "$out/lookup.tsv")
[ "$cold" = 1 ] && args+=(--cold "$cold_rounds")
{
  echo "zuk lookup benchmark at $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo '?')" \
    "$(git -C "$here" status --porcelain --untracked-files=no 2>/dev/null | grep -q . && echo '(work tree has changes)')"
  echo "machine: $(nproc) CPUs, $(uname -sr), $(rustc --version); load: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  "$target/release/zuk-lookup-bench" "${args[@]}"
} | tee "$out/lookup.md"

# A contender missing from a panel (match for integers) is not worth a warning.
plot() {
  gnuplot -e "data='$out/lookup.tsv'; out='$out/$1'; mode='$2'" "$here/plot.gp" 2>&1 |
    { grep -v "no valid points" || true; } >&2
}
plot lookup.svg hot
[ "$cold" = 0 ] || plot lookup-cold.svg cold
echo "==> wrote $out/lookup.md, lookup.tsv and the plots" >&2
