# Sourced by scripts/test and scripts/demo: installs what is missing.
# Debian packages through apt-get; the Rust toolchain from ~/.cargo/bin when
# present, else Debian's cargo.

[ -d "$HOME/.cargo/bin" ] && export PATH="$HOME/.cargo/bin:$PATH"

apt_install() {
  [ $# -gt 0 ] || return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null && sudo="sudo"
  echo "==> installing: $*"
  export DEBIAN_FRONTEND=noninteractive
  # Quiet when it works; apt's whole output when it does not.
  local log
  log="$(mktemp)"
  if ! { $sudo apt-get update -q && $sudo apt-get install -y -q "$@"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "error: could not install $*" >&2
    return 1
  fi
  rm -f "$log"
}

# Parallelism for builds and tests: ZUK_JOBS, else every core.
zuk_jobs() {
  if [ -n "${ZUK_JOBS:-}" ]; then
    echo "$ZUK_JOBS"
  else
    nproc 2>/dev/null || echo 2
  fi
}

have_pkg() { dpkg -s "$1" >/dev/null 2>&1; }

# ensure_deps [extra packages...]
ensure_deps() {
  local need=()
  command -v c++ >/dev/null || need+=(g++)
  command -v ar >/dev/null || need+=(binutils)
  command -v cargo >/dev/null || need+=(cargo)
  command -v rustc >/dev/null || need+=(rustc)
  local p
  for p in "$@"; do
    case "$p" in
      cmake | ninja-build | clang | clang-format | git | pkg-config) command -v "${p%-build}" >/dev/null || need+=("$p") ;;
      *) have_pkg "$p" || need+=("$p") ;;
    esac
  done
  apt_install "${need[@]}"
}
