#!/usr/bin/env bash
# Builds the plug-in and the host program and runs `tkwhost demo` on the sample measurement project.
#   BUILD_DIR   build folder (default: build)
# Further arguments go to tkwhost, e.g. "--work /tmp/demo" to keep the work folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_build_deps

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTKW_WARNINGS_AS_ERRORS="$(tkw_warnings_as_errors)"
cmake --build "$build_dir" --target tkwhost
exec "$build_dir/bin/tkwhost" demo "$@"
