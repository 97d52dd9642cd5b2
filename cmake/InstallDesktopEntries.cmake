# Run by `cmake --install`: writes the menu entry and the autostart entry
# for the prefix of this install and installs them.

if(IS_ABSOLUTE "${KALVEX_BINDIR}")
  set(bindir "${KALVEX_BINDIR}")
else()
  set(bindir "${CMAKE_INSTALL_PREFIX}/${KALVEX_BINDIR}")
endif()
cmake_path(SET bindir NORMALIZE "${bindir}")
string(REGEX REPLACE "/$" "" bindir "${bindir}")

# A folder on the search path is left to it; anywhere else the entry names
# the program by its full path, quoted and escaped as desktop entries want
# (inside quotes a backslash, quote, backquote and dollar take a backslash;
# the value itself doubles every backslash; a percent sign is doubled).
# TryExec is a plain string: only its backslashes are escaped.
if(bindir MATCHES "^/(usr/(local/)?)?bin$")
  set(KALVEX_EXEC kalvex)
  set(KALVEX_TRYEXEC kalvex)
else()
  set(path "${bindir}/kalvex")
  string(REPLACE "\\" "\\\\" KALVEX_TRYEXEC "${path}")
  string(REPLACE "\\" "\\\\\\\\" path "${path}")
  string(REGEX REPLACE "([\"`$])" "\\\\\\\\\\1" path "${path}")
  string(REPLACE "%" "%%" path "${path}")
  set(KALVEX_EXEC "\"${path}\"")
endif()

configure_file("${KALVEX_SOURCE_DIR}/resources/desktop/org.kalvex.Kalvex.desktop.in"
  "${KALVEX_GENERATED}/applications/org.kalvex.Kalvex.desktop" @ONLY)
configure_file("${KALVEX_SOURCE_DIR}/resources/desktop/org.kalvex.Kalvex-autostart.desktop.in"
  "${KALVEX_GENERATED}/autostart/org.kalvex.Kalvex.desktop" @ONLY)

if(IS_ABSOLUTE "${KALVEX_DATADIR}")
  set(datadir "${KALVEX_DATADIR}")
else()
  set(datadir "${CMAKE_INSTALL_PREFIX}/${KALVEX_DATADIR}")
endif()
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE
  FILES "${KALVEX_GENERATED}/applications/org.kalvex.Kalvex.desktop")
file(INSTALL DESTINATION "${KALVEX_AUTOSTART_DIR}" TYPE FILE
  FILES "${KALVEX_GENERATED}/autostart/org.kalvex.Kalvex.desktop")
