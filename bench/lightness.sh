#!/bin/bash
# The figures a user feels, each beside its floor, in one run on a real X
# server with a notification area (Xvfb and trayer, tools/xvfb-tray.sh):
#   - start to the clock's first paint, kalvex against the bare Qt window of
#     floor_window (median of RUNS starts each);
#   - resident memory 3 s after start, kalvex with the clock shown against
#     the floor;
#   - how late a launch event's program runs after its due second: ten
#     events a second apart start the statically linked launch_stamp, which
#     notes the real time (median and worst), against the same program
#     started at whole seconds by a bare timer and posix_spawn (launch_floor);
#   - LoadEvents of 100,000 events from a file in the page cache, against
#     reading the file's bytes (bench_events);
#   - start to the tray icon with 100,000 events against with none.
# With --test-run it also times ./tools/test.sh on a fresh clone without a
# compiler cache (about 20 minutes on two cores).
#
#   bench/lightness.sh [--test-run] [BUILD_DIR] [RUNS]
# BUILD_DIR (default build-bench) is configured as a Release build with the
# start-up markers on.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
test_run=no
if [ "${1:-}" = --test-run ]; then test_run=yes; shift; fi
build=$(realpath -m "${1:-$src/build-bench}")
runs=${2:-10}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVEX_TESTS=OFF -DKALVEX_STARTUP_MARKER=ON >/dev/null
cmake --build "$build" -j2 --target kalvex kvxdat floor_window launch_stamp launch_floor bench_events >/dev/null
bin=$build/bin

. "$src/bench/xserver.sh"
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  stop_x
}
trap cleanup EXIT
start_x
echo "X server $DISPLAY with trayer; medians of $runs runs where not said otherwise"

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_CACHE_HOME=$work/cache
hive=$work/config/kalvex/registry.reg
fresh() {  # a program folder and settings of its own, the clock shown
  rm -rf "$work/prog" "$work/config" "$work/run" "$work/cache"
  mkdir -p "$work/prog" "$work/config" "$work/run" "$work/cache"
  chmod 700 "$work/run"
  cp "$bin/kalvex" "$work/prog/"
  "$work/prog/kalvex" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 500); do grep -q BreakRC "$hive" 2>/dev/null && break; sleep 0.01; done
  stop
  sed -i 's/^"ClockVisible"=dword:.*/"ClockVisible"=dword:00000001/' "$hive"
}
stop() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# Microseconds from the start of a program to the first line of standard
# error holding the marker, read through a pipe as it is written.
time_to() {  # marker program
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  local t0 t1 line
  t0=$(date +%s%N)
  "$2" 2>"$work/fifo" >/dev/null &
  pid=$!
  while IFS= read -r -t 60 line; do
    [[ $line == *"$1"* ]] && break
  done <"$work/fifo"
  [[ ${line:-} == *"$1"* ]] || { echo "no \"$1\" from $2" >&2; exit 1; }
  t1=$(date +%s%N)
  stop
  echo $(((t1 - t0) / 1000))
}
median() {  # figures on standard input
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
starts() {  # marker program: the median of $runs starts, in microseconds
  time_to "$1" "$2" >/dev/null # warms the file cache
  for _ in $(seq "$runs"); do time_to "$1" "$2"; done | median
}
rss_kib() {  # marker program: RSS 3 s after the marker
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  "$2" 2>"$work/fifo" >/dev/null &
  pid=$!
  local line
  while IFS= read -r -t 60 line; do [[ $line == *"$1"* ]] && break; done <"$work/fifo"
  sleep 3
  awk '/^Rss:/ { print $2 }' "/proc/$pid/smaps_rollup"
  stop
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

fresh
k_start=$(starts "clock painted" "$work/prog/kalvex")
f_start=$(starts "window painted" "$bin/floor_window")
printf 'start to first paint:      kalvex %6.1f ms, floor %6.1f ms: %sx (goal <= 1.10x)\n' \
  "$(ratio "$k_start" 1000)" "$(ratio "$f_start" 1000)" "$(ratio "$k_start" "$f_start")"
k_rss=$(rss_kib "clock painted" "$work/prog/kalvex")
f_rss=$(rss_kib "window painted" "$bin/floor_window")
printf 'resident 3 s after start:  kalvex %6.1f MiB, floor %6.1f MiB: %sx (goal <= 1.15x)\n' \
  "$(ratio "$k_rss" 1024)" "$(ratio "$f_rss" 1024)" "$(ratio "$k_rss" "$f_rss")"

# Ten launches a second apart, the first 4 s after the start.
fresh
first=$(($(date +%s) + 4))
python3 -c '
import json, sys, time
first, stamp, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
print(json.dumps([{"EvName": f"Launch {i}", "EvDate": time.strftime("%Y-%m-%d", time.localtime(first + i)),
                   "EvTime": time.strftime("%H:%M:%S", time.localtime(first + i)), "EvType": 1,
                   "EvPath": stamp, "EvParam": out, "EvDelete": True} for i in range(10)]))' \
  "$first" "$bin/launch_stamp" "$work/launched" | "$bin/kvxdat" write "$work/prog/kalvex.dat"
"$work/prog/kalvex" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 300); do [ -s "$work/launched" ] && [ "$(wc -l <"$work/launched")" -ge 10 ] && break; sleep 0.1; done
stop
touch "$work/launched"
sort -n "$work/launched" | awk -v first="$first" '{ printf "%.3f\n", ($1 - (first + NR - 1)) * 1000 }' | sort -n |
  awk '{ v[NR] = $1 } END {
    if (NR < 10) { printf "launch after its second:   only %d of 10 launches ran\n", NR; exit }
    printf "launch after its second:   median %.2f ms, worst %.2f ms of 10 (goal <= 3 / <= 6 ms)\n", (v[5] + v[6]) / 2, v[10] }'
# Its floor: the same program started at ten whole seconds by a bare timer
# and posix_spawn.
"$bin/launch_floor" 10 "$bin/launch_stamp" "$work/floor-launched"
awk '{ split($1, t, "."); printf "%.3f\n", ("0." t[2]) * 1000 }' "$work/floor-launched" | sort -n |
  awk '{ v[NR] = $1 } END {
    printf "launch floor:              median %.2f ms, worst %.2f ms of 10\n", (v[5] + v[6]) / 2, v[10] }'

"$bin/bench_events" "$work" 100000 >"$work/events.txt"
awk '/^LoadEvents \(cached file\)/ {
  printf "LoadEvents, 100,000 events: %.2f ms, reading the bytes alone %.2f ms (goal <= 20 ms)\n", $4, $6 }' "$work/events.txt"

# The tray icon with 100,000 events (an hour ahead, so none is due) and
# with none; the clock hidden, so the tray icon is the first thing shown.
fresh
sed -i 's/^"ClockVisible"=dword:.*/"ClockVisible"=dword:00000000/' "$hive"
t_none=$(starts "tray icon shown" "$work/prog/kalvex")
r_none=$(starts "kalvex: running" "$work/prog/kalvex")
python3 -c '
import json, sys, time
t = time.localtime(time.time() + 3600)
print(json.dumps([{"EvName": f"Event {i}", "EvDate": time.strftime("%Y-%m-%d", t), "EvTime": time.strftime("%H:%M:%S", t),
                   "EvType": 0} for i in range(100000)]))' | "$bin/kvxdat" write "$work/prog/kalvex.dat"
t_full=$(starts "tray icon shown" "$work/prog/kalvex")
r_full=$(starts "kalvex: running" "$work/prog/kalvex")
printf 'start to the tray icon:    %6.1f ms with 100,000 events, %6.1f ms with none: %+.1f ms (goal <= +100 ms)\n' \
  "$(ratio "$t_full" 1000)" "$(ratio "$t_none" 1000)" "$(awk -v a="$t_full" -v b="$t_none" 'BEGIN { printf "%.1f", (a - b) / 1000 }')"
printf 'start to the end of start-up (events loaded, caught up, next armed): %6.1f ms with 100,000 events, %6.1f ms with none\n' \
  "$(ratio "$r_full" 1000)" "$(ratio "$r_none" 1000)"

if [ "$test_run" = yes ]; then
  clone=$work/clone
  git clone -q "$src" "$clone"
  t0=$(date +%s)
  if (cd "$clone" && CCACHE_DISABLE=1 ./tools/test.sh >"$work/test-run.log" 2>&1); then result=passed; else result=FAILED; fi
  printf 'tools/test.sh on a fresh clone: %d min %d s, %s (goal <= 20 min)\n' \
    $((($(date +%s) - t0) / 60)) $((($(date +%s) - t0) % 60)) "$result"
fi
