#!/usr/bin/env bash
# Builds the project and runs every test through CTest.
#   BUILD_DIR   build folder (default: build)
#   SANITIZE    sanitizers to build with, e.g. "address,undefined" or "thread" (default: none)
#   CTEST_ARGS  extra arguments for ctest, e.g. "-L thread"
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_build_deps

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTKW_SANITIZE="${SANITIZE:-}"
cmake --build "$build_dir"
cd "$build_dir"
export LSAN_OPTIONS="suppressions=$PWD/../tests/sanitizers/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$PWD/../tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
# shellcheck disable=SC2086
ctest --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
