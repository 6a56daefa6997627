#!/usr/bin/env bash
# Builds the project and runs every test through CTest.
#   BUILD_DIR      build folder (default: build)
#   SANITIZE       sanitizers to build with, e.g. "address,undefined" or "thread" (default: none)
#   CXX            the compiler of a new build folder, e.g. clang++ (default: CMake's choice, g++)
#   CMAKE_ARGS     extra arguments for the configure step
#   BUILD_TARGETS  what to build (default: everything)
#   CTEST_ARGS     extra arguments for ctest, e.g. "-L thread" or "-L engine"
#   CI             "true" builds with warnings as errors
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_build_deps

build_dir=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTKW_SANITIZE="${SANITIZE:-}" \
  -DTKW_WARNINGS_AS_ERRORS="$(tkw_warnings_as_errors)" ${CMAKE_ARGS:-}
targets=()
for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build_dir" "${targets[@]}"
cd "$build_dir"
export LSAN_OPTIONS="suppressions=$PWD/../tests/sanitizers/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$PWD/../tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
# shellcheck disable=SC2086
ctest --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
