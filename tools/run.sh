#!/bin/bash
# Installs what is missing, builds Kalvex! with what `cmake --install`
# needs, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVEX_TESTS=OFF -DKALVEX_BENCH=OFF
cmake --build build/release --target kalvex_installables
exec build/release/bin/kalvex
