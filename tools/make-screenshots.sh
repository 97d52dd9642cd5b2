#!/bin/bash
# Builds the screenshot program and photographs the dialogs, the sticker,
# the calendar and the About box, then the Properties dialog's Events and
# Parameters pages and the wizard's mail page (its message box) again at
# 150 % scale (files ending in "-150"), into
# docs/screenshots/ on the offscreen platform, in the Fusion style and the
# C.UTF-8 locale, so that the pictures come out the same on every machine.
#
# usage: tools/make-screenshots.sh [BUILD-DIR [FOLDER]]
#        (defaults: build/screenshots, docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/screenshots}
folder=${2:-docs/screenshots}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVEX_TESTS=OFF -DKALVEX_BENCH=OFF
fi
cmake --build "$build" --target kvx_screenshots
# A screen large enough for every window at 150 %: on the offscreen
# platform's own 800x600 the Properties dialog shrinks to fit and scrolls.
screen=$(mktemp --suffix=.json)
trap 'rm -f "$screen"' EXIT
cat >"$screen" <<'JSON'
{ "screens": [ { "name": "shots", "x": 0, "y": 0, "width": 1920, "height": 1200,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] }
JSON
platform="offscreen:configfile=$screen"
LC_ALL=C.UTF-8 QT_QPA_PLATFORM=$platform "$build/bin/kvx_screenshots" "$folder"
LC_ALL=C.UTF-8 QT_QPA_PLATFORM=$platform QT_SCALE_FACTOR=1.5 "$build/bin/kvx_screenshots" "$folder" -150 \
  properties-events.png properties-parameters.png wizard-06.png
