# `cpack -G DEB` in a build folder makes kalvex_<version>_<arch>.deb from the
# install rules. tools/package.sh configures, builds and checks it.

set(CPACK_PACKAGE_NAME kalvex)
set(CPACK_PACKAGE_VENDOR "Kalvex! developers")
set(CPACK_PACKAGE_CONTACT "Kalvex Dev <dev@kalvex.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal event scheduler with a chiming desktop clock")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Found at run time, not by the linker: xdg-open opens documents and web
# addresses, and QtKeychain reaches the desktop's secret store through
# libsecret, which it loads itself. The X11 platform plug-in and the sound
# backend come with the Qt libraries that dpkg-shlibdeps finds; Wayland is
# only the fall-back.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, libsecret-1-0")
# Sound goes through PulseAudio (or PipeWire's stand-in for it). Stock GNOME
# has no notification area without the AppIndicator extension; apt skips
# that recommendation where GNOME Shell is absent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-wayland, dbus-user-session | dbus-x11, pulseaudio | pipewire-pulse, gnome-shell-extension-appindicator")
set(CPACK_PACKAGE_DESCRIPTION "Kalvex! waits in the notification area for the whole desktop session and
carries out the events you schedule, once or recurring: reminders with a
sound, programs and documents to open, web pages, mailbox checks and mail
messages, setting the clock from a time server, and ending the session.

It also offers a small desktop clock that chimes the quarters and the hours
or speaks the time, a sticky note and a month calendar. The kvxdat tool
shows and writes the event file as JSON.")
# Files under /etc are the administrator's: dpkg keeps their changes.
if(KALVEX_AUTOSTART_DIR MATCHES "^/etc/")
  file(WRITE ${CMAKE_BINARY_DIR}/package-control/conffiles "${KALVEX_AUTOSTART_DIR}/org.kalvex.Kalvex.desktop\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package-control/conffiles)
endif()

set(CPACK_GENERATOR DEB)
include(CPack)
