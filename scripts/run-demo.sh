#!/usr/bin/env bash
# Builds the plug-in and the host program and runs `tkwhost demo` on the sample measurement project.
#   BUILD_DIR   build folder (default: build)
# Further arguments go to tkwhost, e.g. "--work /tmp/demo" to keep the work folder.
set -euo pipefail
# Only the demo's results go to the standard output, so that they can be piped: the installation of
# packages and the build report on the standard error (the results' stream is kept as descriptor 3).
exec 3>&1 1>&2
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_build_deps

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTKW_WARNINGS_AS_ERRORS="$(tkw_warnings_as_errors)"
cmake --build "$build_dir" --target tkwhost
exec "$build_dir/bin/tkwhost" demo "$@" 1>&3 3>&-
