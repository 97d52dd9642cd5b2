#!/bin/bash
# A burst of notification events on a real X server (Xvfb with trayer, and
# openbox when it is installed) with a sound server (PulseAudio with a null
# sink, when it is installed) and a sound file for every notification:
#   - COUNT (default 10,000) notification events due in the same second D,
#     each deleted when done;
#   - one launch event due at D + 1 s, which starts bench/launch_stamp.
# Prints how late the launch ran (how long the burst held other events
# back; goal: under 1 s in all, that is the launch at most a few ms late),
# when the event file was saved after D, and the program's resident memory
# after the burst.
#
#   bench/notification_burst.sh [BUILD_DIR] [COUNT]
# BUILD_DIR (default build-bench) is configured as a Release build unless it
# is a build folder already.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$src/build-bench}")
count=${2:-10000}

[ -e "$build/CMakeCache.txt" ] ||
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target kalvex kvxdat launch_stamp >/dev/null
bin=$build/bin

. "$src/bench/xserver.sh"
pid= wm= pulse=
cleanup() {
  for p in $pid $wm $pulse; do kill "$p" 2>/dev/null || true; done
  stop_x
}
trap cleanup EXIT
start_x
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
fi
sound="no sound server"
if command -v pulseaudio >/dev/null; then
  mkdir -p "$work/pulse-home" "$work/pulse-run"
  chmod 700 "$work/pulse-run"
  HOME=$work/pulse-home XDG_RUNTIME_DIR=$work/pulse-run pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --load="module-null-sink sink_name=nul" --load=module-native-protocol-unix >/dev/null 2>&1 &
  pulse=$!
  for _ in $(seq 100); do [ -S "$work/pulse-run/pulse/native" ] && break; sleep 0.05; done
  export PULSE_SERVER=unix:$work/pulse-run/pulse/native
  sound="PulseAudio null sink"
fi
echo "X server $DISPLAY with trayer${wm:+ and openbox}; $sound"

mkdir -p "$work/prog" "$work/config" "$work/run"
chmod 700 "$work/run"
cp "$bin/kalvex" "$work/prog/"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
hive=$work/config/kalvex/registry.reg
"$work/prog/kalvex" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 500); do grep -q BreakRC "$hive" 2>/dev/null && break; sleep 0.01; done
kill -TERM "$pid"; wait "$pid" || true; pid=
sed -i "s|^\"SoundFile\"=.*|\"SoundFile\"=\"$src/resources/sounds/KVXW10.wav\"|" "$hive"

due=$(($(date +%s) + 8))
python3 -c '
import json, sys
count, date, time, after, stamp, out = sys.argv[1:]
events = [{"EvName": f"Burst {i}", "EvDate": date, "EvTime": time, "EvType": 0, "EvDelete": True}
          for i in range(int(count))]
events.append({"EvName": "After the burst", "EvDate": date, "EvTime": after, "EvType": 1,
               "EvPath": stamp, "EvParam": out, "EvDelete": True})
print(json.dumps(events))' "$count" "$(date -d "@$due" +%F)" "$(date -d "@$due" +%T)" \
  "$(date -d "@$((due + 1))" +%T)" "$bin/launch_stamp" "$work/fired" | "$bin/kvxdat" write "$work/prog/kalvex.dat"
"$work/prog/kalvex" >/dev/null 2>"$work/stderr.log" &
pid=$!
saved=0
for _ in $(seq 1 1500); do
  if [ -s "$work/fired" ] && [ "$("$bin/kvxdat" dump "$work/prog/kalvex.dat" | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))')" = 0 ]; then
    saved=$(stat -c %.9Y "$work/prog/kalvex.dat")
    break
  fi
  sleep 0.1
done
rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
echo "$count notification events due in one second, each with a sound:"
if [ -s "$work/fired" ]; then
  awk -v due="$due" '{ printf "  the launch due 1 s after them ran %.1f ms after its time\n", ($1 - due - 1) * 1000; exit }' "$work/fired"
else
  echo "  the launch due 1 s after them did not run within 150 s"
fi
awk -v due="$due" -v saved="$saved" 'BEGIN {
  if (saved > 0) printf "  the event file was saved empty %.0f ms after their second began\n", (saved - due) * 1000
  else print "  the event file still held events after 150 s" }'
echo "  resident memory after the burst: $((rss / 1024)) MiB"
