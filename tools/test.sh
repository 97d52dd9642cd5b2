#!/bin/bash
# Installs what is missing, builds Kalvex! twice (a normal build with warnings
# as errors, and one with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs every test in both; the event-file fuzzer runs briefly beside the
# normal tests, and the Debian package is made from the normal build and
# checked.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# Most normal tests spend their time waiting on servers, X and timers rather
# than the processor, so twice as many run at once as there are cores. Under
# the sanitizers the same tests keep the processor busy; more of them at once
# only slow each past the program's own bounds (its 3 s wait for the
# notification server), so that suite runs one per core.

build() {  # build-dir, extra cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DKALVEX_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
}
run_tests() {  # build-dir, tests at once
  ctest --test-dir "$1" --output-on-failure -j "$2" --timeout 300
}

# Work run beside other work: its output goes to build/NAME.log and is
# printed when it is collected.
declare -A beside_pids
beside() {  # name, command...
  local name=$1; shift
  "$@" >"build/$name.log" 2>&1 &
  beside_pids[$name]=$!
}
collect() {  # name: waits for it, prints its output, stops the run if it failed
  local name=$1 status=0
  wait "${beside_pids[$name]}" || status=$?
  unset "beside_pids[$name]"
  cat "build/$name.log"
  if [ "$status" -ne 0 ]; then
    echo "$name failed (exit $status)"
    exit "$status"
  fi
}
trap 'kill "${beside_pids[@]}" 2>/dev/null || true' EXIT

# The normal tests mostly wait on servers, X and timers. Beside them the
# fuzzer computes, and the sanitizer build takes what processor is left at
# the lowest priority, so that it does not slow the tests.
gently() {  # command...: runs it, and all it starts, at the lowest priority
  renice -n 19 -p "$BASHPID" >/dev/null
  "$@"
}

# The program's code is optimised as it ships, but with line tables in
# place of full debug info: all a failing test's backtrace needs, and a
# fifth less compile time.
echo "== normal build =="
build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

beside fuzz bash tools/fuzz.sh "${KALVEX_FUZZ_SECONDS:-60}"
beside asan-build gently build build/asan -DCMAKE_BUILD_TYPE=Debug -DKALVEX_SANITIZE=ON -DKALVEX_BENCH=OFF
echo "== normal tests =="
run_tests build/test $((2 * jobs))
echo "== event-file fuzzer =="
collect fuzz

# The package is made from the normal build, in its own folder's files.
echo "== Debian package =="
bash tools/package.sh build/test

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
collect asan-build

echo "== AddressSanitizer + UndefinedBehaviorSanitizer tests =="
ASAN_OPTIONS=detect_leaks=1:handle_sigill=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build/asan "$jobs"
