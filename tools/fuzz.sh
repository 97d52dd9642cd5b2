#!/bin/bash
# Fuzzes the event-file loader with libFuzzer and AddressSanitizer.
#
#   tools/fuzz.sh [SECONDS]      (default 60)
#
# Builds fuzz_event_file and kvxdat with clang in build/fuzz/ (or $BUILD_DIR),
# writes seed files with kvxdat, then runs the fuzzer for SECONDS. Exits
# non-zero when the fuzzer finds a crash; the input that caused it is left in
# the build folder as crash-*.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${BUILD_DIR:-$ROOT/build/fuzz}")
SECONDS_TO_RUN=${1:-60}

cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKALVEX_FUZZ=ON -DKALVEX_TESTS=ON -DKALVEX_BENCH=OFF
cmake --build "$BUILD" --target fuzz_event_file kvxdat

CORPUS=$BUILD/fuzz-corpus/event_file
SEEDS=$BUILD/fuzz-seeds/event_file
mkdir -p "$CORPUS" "$SEEDS"
echo '[]' | "$BUILD/bin/kvxdat" write "$SEEDS/empty.dat"
echo '[{}]' | "$BUILD/bin/kvxdat" write "$SEEDS/one-null-event.dat"
"$BUILD/bin/kvxdat" write "$SEEDS/small.dat" < "$ROOT/tests/events/fuzz_seed.json"

cd "$BUILD"
exec "$BUILD/bin/fuzz_event_file" \
  -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict="$ROOT/tests/events/fuzz_event_file.dict" \
  "$CORPUS" "$SEEDS"
