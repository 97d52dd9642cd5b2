# Sourced by the benchmarks that measure on a real X server with a
# notification area (Xvfb and trayer, tools/xvfb-tray.sh); $src is the
# source folder.
#   start_x: makes the scratch folder $work and starts the server in it,
#            with DISPLAY exported and the offscreen platform unset;
#   stop_x:  stops the server and removes $work (for the EXIT trap).
start_x() {
  work=$(mktemp -d)
  export DISPLAY
  DISPLAY=$("$src/tools/xvfb-tray.sh" start "$work/x")
  unset QT_QPA_PLATFORM
}
stop_x() {
  [ -n "${work:-}" ] || return 0
  "$src/tools/xvfb-tray.sh" stop "$work/x"
  rm -rf "$work"
}
