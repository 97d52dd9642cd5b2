#!/bin/bash
# Start-up, memory and idle cost of the desktop clock, beside a floor: a bare
# Qt program showing one frameless window with a label (floor_window).
#
#   bench/clock_startup.sh [BUILD_DIR] [RUNS] [IDLE_SECONDS]
#
# Builds kalvex, kvxdat and floor_window in BUILD_DIR (default build-bench,
# Release) with KALVEX_STARTUP_MARKER on: that build of kalvex says on
# standard error when the clock is first painted, as the floor does for its
# window. Both run under the offscreen platform. It prints:
#   - start-up: process start to the first paint of the window, median and
#     range of RUNS starts (default 10) of each program, the clock shown;
#   - memory: RSS and PSS (/proc/PID/smaps_rollup) a few seconds after
#     start-up, of each program;
#   - idle: context switches of all threads and CPU time over IDLE_SECONDS
#     (default 60), kalvex with the clock hidden and with the clock shown
#     with seconds, and the floor.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
runs=${2:-10}
idle=${3:-60}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVEX_TESTS=OFF \
  -DKALVEX_STARTUP_MARKER=ON >/dev/null
cmake --build "$build" -j2 --target kalvex kvxdat floor_window >/dev/null
bin=$build/bin

work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/prog" "$work/config" "$work/run" "$work/cache"
chmod 700 "$work/run"
cp "$bin/kalvex" "$work/prog/"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_CACHE_HOME=$work/cache QT_QPA_PLATFORM=offscreen
hive=$work/config/kalvex/registry.reg

# One notification an hour from now, so the event alarm is armed but not due.
printf '[{"EvName":"Idle check","EvDate":"%s","EvTime":"%s","EvType":0}]' \
  "$(date -d '+1 hour' +%F)" "$(date -d '+1 hour' +%T)" | "$bin/kvxdat" write "$work/prog/kalvex.dat"

stop() {  # ends the program started last and waits for it
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# Starts a program with standard error in a file; waits for its first paint.
start_logged() {  # program
  : >"$work/stderr.log"
  "$1" 2>"$work/stderr.log" >/dev/null &
  pid=$!
  for _ in $(seq 1 1000); do
    grep -q painted "$work/stderr.log" && return 0
    sleep 0.01
  done
  echo "no first paint from $1" >&2
  exit 1
}

# Milliseconds from the start of the program to the marker of its first
# paint, read through a pipe as it is written.
time_start() {  # program
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  local t0 t1 line
  t0=$(date +%s%N)
  "$1" 2>"$work/fifo" >/dev/null &
  pid=$!
  while IFS= read -r -t 30 line; do
    [[ $line == *painted* ]] && break
  done <"$work/fifo"
  [[ ${line:-} == *painted* ]] || { echo "no first paint from $1" >&2; exit 1; }
  t1=$(date +%s%N)
  stop
  echo $(((t1 - t0) / 1000))
}

set_value() {  # name 0|1: a boolean of the settings hive
  sed -i "s/^\"$1\"=dword:.*/\"$1\"=dword:0000000$2/" "$hive"
}

median_range() {  # microsecond figures on standard input
  sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.1f ms (%.1f to %.1f ms, %d runs)", m / 1000, v[1] / 1000, v[NR] / 1000, NR }'
}

memory() {  # "RSS x MiB, PSS y MiB" of the program started last
  awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { printf "RSS %.1f MiB, PSS %.1f MiB", r / 1024, p / 1024 }' \
    "/proc/$pid/smaps_rollup"
}

count() {  # voluntary involuntary utime+stime (clock ticks) of all threads
  local v=0 n=0 t s
  for s in /proc/"$pid"/task/*/status; do
    v=$((v + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$s")))
    n=$((n + $(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$s")))
  done
  t=$(awk '{print $14 + $15}' /proc/"$pid"/stat)
  echo "$v $n $t"
}

idle_cost() {  # label: measures the program started last over $idle seconds
  local v0 n0 t0 v1 n1 t1 threads
  sleep 3
  read -r v0 n0 t0 < <(count)
  sleep "$idle"
  read -r v1 n1 t1 < <(count)
  threads=$(ls /proc/"$pid"/task | wc -l)
  awk -v v=$((v1 - v0)) -v n=$((n1 - n0)) -v t=$((t1 - t0)) -v s="$idle" -v hz="$(getconf CLK_TCK)" \
    -v th="$threads" -v label="$1" 'BEGIN {
    printf "idle %-28s %2d threads: wake-ups %6.1f/min voluntary, %5.1f/min involuntary; CPU %6.1f ms/min\n",
           label, th, v * 60 / s, n * 60 / s, t * 1000 / hz * 60 / s }'
}

# The first start creates the settings (the clock hidden); then the clock is
# shown with seconds.
"$work/prog/kalvex" 2>/dev/null >/dev/null &
pid=$!
for _ in $(seq 1 500); do grep -q BreakRC "$hive" 2>/dev/null && break; sleep 0.01; done
stop
set_value ClockVisible 1
set_value SecVisible 1

# One start each to warm the file cache, not counted.
time_start "$work/prog/kalvex" >/dev/null
time_start "$bin/floor_window" >/dev/null

echo "start-up to first paint:"
echo "  kalvex (clock shown): $(for _ in $(seq "$runs"); do time_start "$work/prog/kalvex"; done | median_range)"
echo "  floor window:         $(for _ in $(seq "$runs"); do time_start "$bin/floor_window"; done | median_range)"

echo "memory after start-up (3 s settled):"
start_logged "$work/prog/kalvex"; sleep 3
echo "  kalvex (clock shown): $(memory)"
idle_cost "kalvex, clock with seconds"
stop
start_logged "$bin/floor_window"; sleep 3
echo "  floor window:         $(memory)"
idle_cost "floor window"
stop

set_value ClockVisible 0
"$work/prog/kalvex" 2>/dev/null >/dev/null &
pid=$!
idle_cost "kalvex, clock hidden"
stop
