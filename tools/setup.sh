#!/bin/bash
# Installs the Debian packages that building and testing Kalvex! need.
# Does nothing when they are all present already.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev libxcb1-dev
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring libsecret-tools
  qt6-qpa-plugins libqt6svg6
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  dovecot-pop3d exim4-daemon-light xinetd faketime openssl ca-certificates
  dbus python3-dbusmock xdg-utils libglib2.0-bin
  xvfb x11-utils trayer xdotool strace openbox tint2
  pulseaudio pulseaudio-utils
  desktop-file-utils appstream
  dpkg-dev file lintian
  libical-dev python3-icalendar python3-recurring-ical-events khal
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
