# The Debian packages the build needs; sourced by the scripts in this folder.
TKW_PACKAGES="cmake ninja-build g++ qtbase5-dev"

ensure_build_deps() {
  local missing=()
  local p
  for p in $TKW_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing Debian packages. Install them once with:" >&2
    echo "  sudo apt-get install -y --no-install-recommends $TKW_PACKAGES" >&2
    exit 1
  fi
}
