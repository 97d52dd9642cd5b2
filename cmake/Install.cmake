# What `cmake --install` puts where, by the GNU folder names: the two
# programs, the menu and autostart entries, the icons, the AppStream
# metainfo, the manual pages, the help page and the copyright notes.

# Desktops read autostart entries from $XDG_CONFIG_DIRS, which is /etc/xdg
# unless the session says otherwise, so the usual prefixes put theirs there;
# any other prefix keeps it inside itself.
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/?$")
  set(kalvex_autostart_default /etc/xdg/autostart)
else()
  set(kalvex_autostart_default ${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/autostart)
endif()
set(KALVEX_AUTOSTART_DIR ${kalvex_autostart_default} CACHE PATH "Folder of the XDG autostart entry")

set(KALVEX_HELP_PAGE ${CMAKE_INSTALL_FULL_DATADIR}/kalvex/help/index.html)
set(kalvex_generated ${CMAKE_BINARY_DIR}/install-files)

install(TARGETS kalvex kvxdat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES resources/help/index.html DESTINATION ${CMAKE_INSTALL_DATADIR}/kalvex/help)

# The session-bus interface, for tools that generate bindings or show it.
install(FILES docs/org.kalvex.Kalvex1.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces)

install(DIRECTORY resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

configure_file(resources/desktop/org.kalvex.Kalvex.metainfo.xml ${kalvex_generated}/org.kalvex.Kalvex.metainfo.xml @ONLY)
install(FILES ${kalvex_generated}/org.kalvex.Kalvex.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages, compressed as Debian wants them.
set(kalvex_manpages)
foreach(page kalvex.1 kvxdat.1)
  configure_file(resources/man/${page} ${kalvex_generated}/${page} @ONLY)
  add_custom_command(OUTPUT ${kalvex_generated}/${page}.gz
    COMMAND gzip -9 -n -c ${kalvex_generated}/${page} > ${kalvex_generated}/${page}.gz
    DEPENDS ${kalvex_generated}/${page}
    VERBATIM)
  list(APPEND kalvex_manpages ${kalvex_generated}/${page}.gz)
endforeach()
add_custom_target(kalvex_manpages ALL DEPENDS ${kalvex_manpages})
install(FILES ${kalvex_manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

configure_file(resources/doc/copyright ${kalvex_generated}/copyright COPYONLY)
add_custom_command(OUTPUT ${kalvex_generated}/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/resources/doc/changelog > ${kalvex_generated}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/doc/changelog
  VERBATIM)
add_custom_target(kalvex_changelog ALL DEPENDS ${kalvex_generated}/changelog.gz)
install(FILES ${kalvex_generated}/copyright ${kalvex_generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kalvex)

# Everything the install rules copy out of the build: build this one target
# before `cmake --install`.
add_custom_target(kalvex_installables)
add_dependencies(kalvex_installables kalvex kvxdat kalvex_manpages kalvex_changelog)

# The two desktop entries name the program by the prefix it is installed
# under, which `cmake --install --prefix` may change, so they are written
# at install time.
install(CODE "
  set(KALVEX_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(KALVEX_GENERATED \"${kalvex_generated}\")
  set(KALVEX_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(KALVEX_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(KALVEX_AUTOSTART_DIR \"${KALVEX_AUTOSTART_DIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntries.cmake\")
")
