#!/bin/bash
# A real X server with a notification area, for benchmarks that need one:
# Xvfb on a free display (-displayfd) and trayer as the XEmbed system tray.
#   tools/xvfb-tray.sh start DIR [WIDTHxHEIGHT] [notray]
#                                  # prints the display (also in DIR/display);
#                                  # the screen is 1024x768 unless given;
#                                  # notray: the display alone
#   tools/xvfb-tray.sh tray DIR    # starts the notification area later
#   tools/xvfb-tray.sh wm DIR      # adds a window manager (openbox) and a
#                                  # task bar (tint2's task list, bottom edge)
#   tools/xvfb-tray.sh stop DIR    # ends them all by the PIDs recorded in DIR
set -euo pipefail
cmd=${1:?usage: xvfb-tray.sh start|stop DIR}
dir=${2:?usage: xvfb-tray.sh start|stop DIR}
screen=${3:-1024x768}
tray=${4:-tray}
mkdir -p "$dir"

stop() {
  local p
  for p in tint2 openbox trayer xvfb; do
    [ -s "$dir/$p.pid" ] || continue
    kill "$(cat "$dir/$p.pid")" 2>/dev/null || true
    rm -f "$dir/$p.pid"
  done
}

start() {
  rm -f "$dir/display"
  Xvfb -displayfd 5 -screen 0 "${screen}x24" -nolisten tcp -noreset 5>"$dir/display.fd" >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  for _ in $(seq 200); do [ -s "$dir/display.fd" ] && break; sleep 0.05; done
  [ -s "$dir/display.fd" ] || { echo "Xvfb did not start" >&2; stop; return 1; }
  export DISPLAY=":$(head -1 "$dir/display.fd")"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  echo "$DISPLAY" >"$dir/display"
  if [ "$tray" = notray ]; then
    echo "$DISPLAY"
    return 0
  fi
  start_tray || { stop; return 1; }
  echo "$DISPLAY"
}

start_tray() {
  export DISPLAY=${DISPLAY:-$(cat "$dir/display")}
  local try
  for try in 1 2 3; do
    trayer --edge top --align right --widthtype pixel --width 200 \
      --heighttype pixel --height 32 >>"$dir/trayer.log" 2>&1 &
    echo $! >"$dir/trayer.pid"
    for _ in $(seq 100); do
      if xdotool search --class trayer >/dev/null 2>&1; then
        return 0
      fi
      kill -0 "$(cat "$dir/trayer.pid")" 2>/dev/null || break
      sleep 0.05
    done
    kill "$(cat "$dir/trayer.pid")" 2>/dev/null || true
    echo "trayer attempt $try failed" >&2
  done
  return 1
}

# What users have: frames, focus given to new windows, minimising, Alt+Tab,
# and a task bar listing every window not marked to be left out of it.
start_wm() {
  export DISPLAY=${DISPLAY:-$(cat "$dir/display")}
  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  echo $! >"$dir/openbox.pid"
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || { echo "openbox did not start" >&2; return 1; }
  # A task list only: the notification area stays with trayer.
  mkdir -p "$dir/tint2"
  cat >"$dir/tint2/tint2rc" <<CONF
panel_items = T
panel_position = bottom center horizontal
panel_size = 100% 30
taskbar_mode = single_desktop
task_text = 1
task_icon = 1
CONF
  HOME="$dir/tint2" tint2 -c "$dir/tint2/tint2rc" >"$dir/tint2.log" 2>&1 &
  echo $! >"$dir/tint2.pid"
  for _ in $(seq 200); do
    # Ready once the window manager has taken the panel off the work area.
    [ "$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= [0-9]*, [0-9]*, [0-9]*, \([0-9]*\).*/\1/p')" \
      != "$(xdpyinfo | sed -n 's/.*dimensions: *[0-9]*x\([0-9]*\) pixels.*/\1/p')" ] &&
      xdotool search --class tint2 >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "tint2 did not start" >&2
  return 1
}

case $cmd in
  start) start ;;
  tray) start_tray ;;
  wm) start_wm ;;
  stop) stop ;;
  *) echo "usage: xvfb-tray.sh start|tray|wm|stop DIR" >&2; exit 2 ;;
esac
