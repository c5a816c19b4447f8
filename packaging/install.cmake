# Installing the suite like any desktop program: `cmake --install BUILD [--prefix DIR]`,
# and the Debian package of scripts/package. What is installed:
#
#   bin/                          every program the build made (skyglass, flashwise, setup,
#                                 wlansim, skyreg)
#   lib/<arch>/skyglass/          the GTK backend's module, which the programs load when
#                                 they show themselves on a desktop
#   share/skyglass/               the programs' working folder: desktop entries start them
#     res/                        here (Path=), since they read ".\res\..." from their
#                                 current folder: the language files (all of res/) and the
#                                 tray icons a language file may name
#   share/applications/           desktop entries of the monitor and the firmware utility
#   share/icons/hicolor/N/apps/   their icons, drawn at build time by make_artwork.py
#   etc/xdg/autostart/            the monitor at login (/etc/xdg/autostart for prefix /usr)
#
# The entries name the installed programs and folder by absolute paths, so they are
# written at install time, for the prefix given then.
include(GNUInstallDirs)
set(SKYGLASS_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/skyglass)

set(skyglass_programs skyglass flashwise setup wlansim skyreg skyglass-history)
install(TARGETS ${skyglass_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Where backend_module.cpp looks: <program folder>/../<libdir>/skyglass.
if(SKYGLASS_GTK)
  install(TARGETS skyglass_backend_gtk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/skyglass)
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/ DESTINATION ${SKYGLASS_DATA_SUBDIR}/res)
install(FILES
  ${PROJECT_SOURCE_DIR}/resources/tray_ok_165.ico
  ${PROJECT_SOURCE_DIR}/resources/tray_weak_164.ico
  ${PROJECT_SOURCE_DIR}/resources/tray_notok_166.ico
  DESTINATION ${SKYGLASS_DATA_SUBDIR}/res)

set(skyglass_entries skyglass flashwise)

# The icons, drawn from the same shapes as the programs' own icons at each theme size.
find_package(Python3 COMPONENTS Interpreter)
set(SKYGLASS_HICOLOR_DIR ${CMAKE_BINARY_DIR}/hicolor)
if(Python3_FOUND)
  add_custom_command(OUTPUT ${SKYGLASS_HICOLOR_DIR}/256x256/apps/skyglass.png
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/resources/make_artwork.py
            --hicolor ${SKYGLASS_HICOLOR_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/make_artwork.py
    COMMENT "Drawing the icons of the desktop's icon theme"
    VERBATIM)
  add_custom_target(skyglass_hicolor_icons ALL
    DEPENDS ${SKYGLASS_HICOLOR_DIR}/256x256/apps/skyglass.png)
else()
  message(WARNING "no Python 3: the install leaves out the icon theme's icons")
endif()
if(TARGET skyglass_hicolor_icons)
  foreach(entry ${skyglass_entries})
    install(DIRECTORY ${SKYGLASS_HICOLOR_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
      FILES_MATCHING PATTERN "${entry}.png")
  endforeach()
endif()

install(CODE "
  set(SKYGLASS_ENTRIES \"${skyglass_entries}\")
  set(SKYGLASS_TEMPLATES \"${CMAKE_CURRENT_LIST_DIR}\")
  set(SKYGLASS_STAGING \"${CMAKE_BINARY_DIR}/packaging\")
  set(SKYGLASS_BIN_SUBDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(SKYGLASS_DATA_SUBDIR \"${SKYGLASS_DATA_SUBDIR}\")
  set(SKYGLASS_APPS_SUBDIR \"${CMAKE_INSTALL_DATADIR}/applications\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/install_entries.cmake\")
")
