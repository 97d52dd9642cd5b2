#!/bin/bash
# Idle cost of the running program: with its clock hidden and nothing due for
# an hour, how often does its process wake up? Counts the context switches of
# all its threads (from /proc) over a measuring window and prints them per
# minute, with the CPU time used.
#   bench/idle_wakeups.sh BUILD_BIN_DIR [SECONDS]
# or, for a program folder and settings already prepared by the caller
# (bench/wall_clock.sh), started with the caller's environment:
#   bench/idle_wakeups.sh --running PROGRAM [SECONDS]
set -euo pipefail
pid=""
work=""
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; [ -z "$work" ] || rm -rf "$work"' EXIT
if [ "${1:-}" = --running ]; then
  program=${2:?usage: idle_wakeups.sh --running PROGRAM [SECONDS]}
  secs=${3:-60}
  "$program" >/dev/null 2>&1 &
  pid=$!
else
  bin=${1:?usage: idle_wakeups.sh BUILD_BIN_DIR [SECONDS]}
  secs=${2:-60}
  work=$(mktemp -d)
  mkdir -p "$work/prog" "$work/config" "$work/run"
  chmod 700 "$work/run"
  cp "$bin/kalvex" "$work/prog/"

  # One notification an hour from now, so the alarm is armed but not due.
  due_date=$(date -d '+1 hour' +%F)
  due_time=$(date -d '+1 hour' +%T)
  printf '[{"EvName":"Idle check","EvDate":"%s","EvTime":"%s","EvType":0}]' "$due_date" "$due_time" \
    | "$bin/kvxdat" write "$work/prog/kalvex.dat"

  XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    "$work/prog/kalvex" 2>"$work/stderr.log" &
  pid=$!
fi
sleep 5   # let start-up settle

count() {  # voluntary involuntary utime+stime (clock ticks)
  local v=0 n=0 t
  for s in /proc/"$pid"/task/*/status; do
    v=$((v + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$s")))
    n=$((n + $(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$s")))
  done
  t=$(awk '{print $14 + $15}' /proc/"$pid"/stat)
  echo "$v $n $t"
}

read -r v0 n0 t0 < <(count)
sleep "$secs"
read -r v1 n1 t1 < <(count)
hz=$(getconf CLK_TCK)
threads=$(ls /proc/"$pid"/task | wc -l)
awk -v v=$((v1 - v0)) -v n=$((n1 - n0)) -v t=$((t1 - t0)) -v s="$secs" -v hz="$hz" -v th="$threads" 'BEGIN {
  printf "idle %d s, %d threads: voluntary wake-ups %.1f/min, involuntary %.1f/min, CPU %.1f ms/min\n",
         s, th, v * 60 / s, n * 60 / s, t * 1000 / hz * 60 / s }'
