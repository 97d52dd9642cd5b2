#!/bin/bash
# The wall-clock costs of the running program, in one run on a real X server
# (Xvfb with trayer as the notification area, tools/xvfb-tray.sh):
#   - wake-ups per minute over IDLE_SECONDS (default 60) with the desktop
#     clock shown with seconds, without seconds, and hidden, an event armed
#     an hour ahead (bench/idle_wakeups.sh counts them);
#   - the firing latency of an event 8 s after the spring-forward change of
#     Europe/Berlin, the clock shifted by libfaketime: from the event's time
#     to the first fork of its launch action (strace), and to the start of
#     the program it launches (bench/launch_stamp.cpp);
#   - 10,000 notification events due in the same second: the time from that
#     second to the event file saved after the last of them, and how often
#     the event file and the settings hive were replaced meanwhile (inotify).
#
#   bench/wall_clock.sh [BUILD_DIR] [IDLE_SECONDS]
# BUILD_DIR (default build-bench) is configured as a Release build unless it
# is a build folder already.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$src/build-bench}")
idle=${2:-60}
faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1

[ -e "$build/CMakeCache.txt" ] ||
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target kalvex kvxdat launch_stamp >/dev/null
bin=$build/bin

. "$src/bench/xserver.sh"
pid=
watcher=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  stop_x
}
trap cleanup EXIT
start_x
echo "X server $DISPLAY with trayer"

# A fresh program folder and settings folder for each measurement.
fresh() {
  rm -rf "$work/prog" "$work/config" "$work/run"
  mkdir -p "$work/prog" "$work/config" "$work/run"
  chmod 700 "$work/run"
  cp "$bin/kalvex" "$work/prog/"
}
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
hive=$work/config/kalvex/registry.reg

stop() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# The first start writes every setting; then `set_value` edits the hive.
first_start() {
  "$work/prog/kalvex" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 500); do grep -q BreakRC "$hive" 2>/dev/null && break; sleep 0.01; done
  stop
}
set_value() {  # name 0|1: a boolean of the settings hive
  sed -i "s/^\"$1\"=dword:.*/\"$1\"=dword:0000000$2/" "$hive"
}

echo "wake-ups (an event armed an hour ahead):"
for mode in "clock with seconds:1:1" "clock without seconds:1:0" "clock hidden:0:0"; do
  IFS=: read -r label visible seconds <<<"$mode"
  fresh
  printf '[{"EvName":"Idle check","EvDate":"%s","EvTime":"%s","EvType":0}]' \
    "$(date -d '+1 hour' +%F)" "$(date -d '+1 hour' +%T)" | "$bin/kvxdat" write "$work/prog/kalvex.dat"
  first_start
  set_value ClockVisible "$visible"
  set_value SecVisible "$seconds"
  printf '  %-24s ' "$label:"
  "$src/bench/idle_wakeups.sh" --running "$work/prog/kalvex" "$idle"
done

echo "firing latency after a faked daylight-saving change (Europe/Berlin, 2026-03-29):"
fresh
# The program's clock runs shifted by a whole number of seconds, to start at
# 01:59:55 CET (00:59:55 UTC); the event is due at 03:00:08 CEST (01:00:08
# UTC), 8 s after the change; the monotonic clock is left alone. strace,
# stopping the program's main thread at its fork calls only (not following
# the children), stamps the launch's first fork with the same shifted clock;
# the statically linked launch_stamp reads the real clock once the launched
# program runs.
shift=$(($(date -u -d '2026-03-29 00:59:55' +%s) - $(date +%s)))
due_utc=$(date -u -d '2026-03-29 01:00:08' +%s)
printf '[{"EvName":"After the change","EvDate":"2026-03-29","EvTime":"03:00:08","EvType":1,"EvPath":"%s","EvParam":"%s","EvDelete":true}]' \
  "$bin/launch_stamp" "$work/fired" | "$bin/kvxdat" write "$work/prog/kalvex.dat"
TZ=Europe/Berlin LD_PRELOAD=$faketime_lib FAKETIME="$shift" FAKETIME_DONT_FAKE_MONOTONIC=1 \
  strace --seccomp-bpf -ttt -e trace=clone,fork,vfork -o "$work/forks.log" \
  "$work/prog/kalvex" >/dev/null 2>"$work/stderr.log" &
tracer=$!
for _ in $(seq 1 300); do [ -s "$work/fired" ] && break; sleep 0.1; done
pid=$(pgrep -P "$tracer" -x kalvex || true)
[ -n "$pid" ] && stop
wait "$tracer" 2>/dev/null || true
if [ -s "$work/fired" ]; then
  fork_at=$(awk -v due="$due_utc" '/clone\(.*SIGCHLD/ && $1 >= due - 1 { print $1; exit }' "$work/forks.log")
  awk -v due="$due_utc" -v shift="$shift" -v fork="${fork_at:-0}" '{
    if (fork > 0)
      printf "  event 8 s after the change: its launch forked %.1f ms after its time (goal: under 20 ms),\n", (fork - due) * 1000
    else
      printf "  event 8 s after the change: strace saw no fork of its launch,\n"
    printf "    the launched program ran %.1f ms after its time\n", ($1 + shift - due) * 1000; exit }' "$work/fired"
else
  echo "  event 8 s after the change: did not fire within 30 s; the program said:"
  sed 's/^/    /' "$work/stderr.log"
fi

echo "10,000 notification events due in the same second:"
fresh
first_start
due_epoch=$(($(date +%s) + 12))
due_date=$(date -d "@$due_epoch" +%F)
due_time=$(date -d "@$due_epoch" +%T)
python3 -c '
import json, sys
print(json.dumps([{"EvName": f"Batch {i}", "EvDate": sys.argv[1], "EvTime": sys.argv[2], "EvType": 0, "EvDelete": True}
                  for i in range(10000)]))' "$due_date" "$due_time" | "$bin/kvxdat" write "$work/prog/kalvex.dat"
/usr/bin/python3 "$src/bench/file_replacements.py" "$work/replaced" "$work/prog" "$work/config/kalvex" &
watcher=$!
for _ in $(seq 1 100); do [ -e "$work/replaced.ready" ] && break; sleep 0.05; done
"$work/prog/kalvex" >/dev/null 2>"$work/stderr.log" &
pid=$!
# Done when the event file holds no event any more, or after a minute.
left=10000
for _ in $(seq 1 600); do
  if [ "$(date +%s)" -gt "$due_epoch" ]; then
    left=$("$bin/kvxdat" dump "$work/prog/kalvex.dat" | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))')
    [ "$left" -eq 0 ] && break
  fi
  sleep 0.1
done
sleep 1
# The watcher ends before the program, whose exit saves the clock settings.
kill -TERM "$watcher"
wait "$watcher" || true
watcher=
stop
awk -v due="$due_epoch" -v left="$left" '
  $1 == "kalvex.dat" { events = $2; last = $3 }
  $1 == "registry.reg" { hive = $2 }
  END {
    printf "  fired %d of 10000; event file saved %.0f ms after their second began\n", 10000 - left, (last - due) * 1000
    printf "  replacements: event file %d, settings hive %d (goal: one batch save)\n", events, hive
  }' "$work/replaced"
