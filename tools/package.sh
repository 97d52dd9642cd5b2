#!/bin/bash
# Builds the Debian package kalvex_<version>_<arch>.deb from the install
# rules and checks it: lintian reports no error, the contents are listed and
# hold every file, and the program unpacked from it into a temporary folder
# answers --version. Nothing is installed into this machine.
#
#     tools/package.sh [BUILD_DIR]     # default build/package
#
# An existing build folder (CI passes build/test) is reused: only the
# install prefix changes to /usr, which rebuilds nothing but the manual
# pages. The package lands in BUILD_DIR/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

dir=${1:-build/package}
options=(-DCMAKE_INSTALL_PREFIX=/usr)
[ -f "$dir/CMakeCache.txt" ] || options+=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVEX_TESTS=OFF -DKALVEX_BENCH=OFF)
cmake -S . -B "$dir" "${options[@]}"
cmake --build "$dir" --target kalvex_installables

out=$(cd "$dir" && pwd)/package
rm -rf "$out"
(cd "$dir" && cpack -G DEB -B "$out")
debs=("$out"/kalvex_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "package.sh: no package was made" >&2; exit 1; }

echo "== lintian =="
lintian --fail-on error --tag-display-limit 0 "$deb"

echo "== contents =="
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
for path in ./usr/bin/kalvex ./usr/bin/kvxdat \
    ./usr/share/applications/org.kalvex.Kalvex.desktop \
    ./etc/xdg/autostart/org.kalvex.Kalvex.desktop \
    ./usr/share/metainfo/org.kalvex.Kalvex.metainfo.xml \
    ./usr/share/icons/hicolor/16x16/apps/org.kalvex.Kalvex.png ./usr/share/icons/hicolor/256x256/apps/org.kalvex.Kalvex.png \
    ./usr/share/icons/hicolor/16x16/apps/org.kalvex.Kalvex-disabled.png \
    ./usr/share/icons/hicolor/256x256/apps/org.kalvex.Kalvex-disabled.png \
    ./usr/share/icons/hicolor/scalable/apps/org.kalvex.Kalvex.svg \
    ./usr/share/icons/hicolor/scalable/apps/org.kalvex.Kalvex-disabled.svg \
    ./usr/share/man/man1/kalvex.1.gz ./usr/share/man/man1/kvxdat.1.gz \
    ./usr/share/kalvex/help/index.html \
    ./usr/share/doc/kalvex/copyright ./usr/share/doc/kalvex/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || { echo "package.sh: $path is missing from the package" >&2; exit 1; }
done
if grep -v ' root/root ' <<<"$contents"; then
  echo "package.sh: files not owned by root" >&2
  exit 1
fi

echo "== unpacked program =="
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

# What hardening-check looks for, read from the binary itself: a
# position-independent executable, relocations read-only and bound at start
# (RELRO and BIND_NOW), the stack protector's and the fortified calls'
# symbols. Fortified calls appear only where the program makes such calls,
# so each program names whether it must have them.
check_hardening() {
  local bin=$1 fortify=$2 dynamic symbols
  dynamic=$(readelf --wide --dynamic "$bin")
  symbols=$(readelf --wide --dyn-syms "$bin")
  readelf --wide --file-header "$bin" | grep -q 'Type: *DYN' || { echo "package.sh: $bin is not position-independent" >&2; exit 1; }
  grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || { echo "package.sh: $bin is not a PIE" >&2; exit 1; }
  readelf --wide --program-headers "$bin" | grep -q GNU_RELRO || { echo "package.sh: $bin has no RELRO" >&2; exit 1; }
  grep -Eq 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" || { echo "package.sh: $bin is not linked with -z now" >&2; exit 1; }
  grep -q '__stack_chk_fail' <<<"$symbols" || { echo "package.sh: $bin has no stack protector" >&2; exit 1; }
  if [ "$fortify" = fortify ] && ! grep -Eq '__[a-z_]+_chk@' <<<"$symbols"; then
    echo "package.sh: $bin has no fortified calls" >&2; exit 1
  fi
  echo "$bin: PIE, RELRO, BIND_NOW, stack protector${fortify:+, fortified calls}"
}
check_hardening "$unpacked/usr/bin/kalvex" fortify
check_hardening "$unpacked/usr/bin/kvxdat" fortify
version=$(QT_QPA_PLATFORM=offscreen "$unpacked/usr/bin/kalvex" --version)
echo "$version"
[[ $version == "Kalvex! "* ]] || { echo "package.sh: the unpacked program did not answer --version" >&2; exit 1; }
"$unpacked/usr/bin/kvxdat" where >/dev/null

echo "$deb"
