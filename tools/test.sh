#!/bin/bash
# Installs what is missing, builds Kalvex! twice (a normal build with warnings
# as errors, and one with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs every test in both; between them the Debian package is made from the
# normal build and checked, and the event-file fuzzer runs briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# Most tests spend their time waiting on servers, X and timers rather than
# the processor, so twice as many run at once as there are cores.
test_jobs=$((2 * jobs))

run_suite() {  # build-dir, extra cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DKALVEX_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" --timeout 300
}

echo "== normal build =="
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== Debian package =="
bash tools/package.sh build/test

echo "== event-file fuzzer =="
bash tools/fuzz.sh "${KALVEX_FUZZ_SECONDS:-60}"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DKALVEX_SANITIZE=ON -DKALVEX_BENCH=OFF
