# The Debian packages the build needs; sourced by the scripts in this folder.
TKW_PACKAGES="cmake ninja-build g++ qtbase5-dev"
# What CI needs on top: clang for its second compiler and the fuzz targets (libFuzzer and the
# sanitizer runtimes come with libclang-rt).
TKW_CI_PACKAGES="clang libclang-rt-14-dev"

# ensure_build_deps [more packages]: installs what is missing of TKW_PACKAGES and the packages given.
ensure_build_deps() {
  local wanted="$TKW_PACKAGES${*:+ $*}"
  local missing=()
  local p
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing Debian packages. Install them once as root with:" >&2
    echo "  apt-get install -y --no-install-recommends $wanted" >&2
    exit 1
  fi
}

# Warnings are errors where CI builds (CI=true, which .ci/run sets), not in a user's build, whose
# newer compiler may warn about what ours does not.
tkw_warnings_as_errors() {
  if [ "${CI:-}" = true ]; then echo ON; else echo OFF; fi
}
