# Sourced by the benchmarks that measure on a real X server with a
# notification area (Xvfb and trayer, tools/xvfb-tray.sh); $src is the
# source folder.
#   start_x: makes the scratch folder $work and starts the server in it,
#            with DISPLAY exported and the offscreen platform unset, and a
#            session bus as every desktop session has one (without it, each
#            start of a program that uses D-Bus would first launch a bus
#            daemon of its own through dbus-launch, which no user pays);
#   stop_x:  stops both and removes $work (for the EXIT trap).
start_x() {
  work=$(mktemp -d)
  export DISPLAY DBUS_SESSION_BUS_ADDRESS
  DISPLAY=$("$src/tools/xvfb-tray.sh" start "$work/x")
  unset QT_QPA_PLATFORM
  local bus
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
  bus_pid=$(sed -n 2p <<<"$bus")
}
stop_x() {
  [ -n "${work:-}" ] || return 0
  [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null
  "$src/tools/xvfb-tray.sh" stop "$work/x"
  rm -rf "$work"
}
