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
  $sudo apt-get update -qq >/dev/null && $sudo apt-get install -y -qq "$@" >/dev/null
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
      cmake | ninja-build | clang | git) command -v "${p%-build}" >/dev/null || need+=("$p") ;;
      *) have_pkg "$p" || need+=("$p") ;;
    esac
  done
  apt_install "${need[@]}"
}
