# Runs at install time (install(CODE) in install.cmake): writes the desktop entries for
# the prefix in use and installs them. CMAKE_INSTALL_PREFIX is the install's own here
# (--prefix, or /usr inside the Debian package, whose staging folder is DESTDIR).
set(SKYGLASS_BINDIR "${CMAKE_INSTALL_PREFIX}/${SKYGLASS_BIN_SUBDIR}")
set(SKYGLASS_DATADIR "${CMAKE_INSTALL_PREFIX}/${SKYGLASS_DATA_SUBDIR}")
# Installs into other prefixes may run at the same time (tests): each writes apart.
string(MD5 install_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(SKYGLASS_STAGING "${SKYGLASS_STAGING}/${install_key}")
# Exec= is a command line: a folder with blanks or the like is quoted, as the desktop
# entry format asks: inside the quotes ", `, $ and \ take a backslash, and then every
# backslash is doubled, as in any value of the file.
if(SKYGLASS_BINDIR MATCHES "[] \t\"'\\\\<>~|&;$*?#()`[]")
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" command "${SKYGLASS_BINDIR}")
  string(REPLACE "\\" "\\\\" command "${command}")
  set(SKYGLASS_EXEC_DIR "\"${command}")
  set(SKYGLASS_EXEC_END "\"")
else()
  set(SKYGLASS_EXEC_DIR "${SKYGLASS_BINDIR}")
  set(SKYGLASS_EXEC_END "")
endif()
# The system's autostart folder is /etc/xdg/autostart, not /usr/etc.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(autostart_dir "/etc/xdg/autostart")
else()
  set(autostart_dir "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart")
endif()

foreach(entry ${SKYGLASS_ENTRIES})
  configure_file("${SKYGLASS_TEMPLATES}/${entry}.desktop.in"
                 "${SKYGLASS_STAGING}/applications/${entry}.desktop" @ONLY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${SKYGLASS_APPS_SUBDIR}" TYPE FILE
       FILES "${SKYGLASS_STAGING}/applications/${entry}.desktop")
endforeach()
list(FIND SKYGLASS_ENTRIES skyglass monitor_entry)
if(monitor_entry GREATER -1)
  configure_file("${SKYGLASS_TEMPLATES}/skyglass-autostart.desktop.in"
                 "${SKYGLASS_STAGING}/autostart/skyglass.desktop" @ONLY)
  file(INSTALL DESTINATION "${autostart_dir}" TYPE FILE
       FILES "${SKYGLASS_STAGING}/autostart/skyglass.desktop")
endif()
