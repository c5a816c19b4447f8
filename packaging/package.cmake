# The Debian package (scripts/package: cpack -G DEB in a release build). It holds what
# `cmake --install` puts under /usr, and the autostart entry in /etc/xdg/autostart.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skyglass)
set(CPACK_PACKAGE_VENDOR "Skyglass")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Wireless LAN monitor and firmware utility for 802.11b adapters")
set(CPACK_PACKAGE_DESCRIPTION
  "A tray monitor that shows the adapter's link and signal and opens its status and settings, a firmware upgrade utility, and wlansim, the simulated adapter driver they talk to.")
set(CPACK_PACKAGE_CONTACT "Skyglass developers <skyglass@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time (the pictures' decoder, platform/gdi/image_decoding.cpp), so no
# program names it among the libraries it needs at start.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgdk-pixbuf-2.0-0")
# Install with the final prefix into a staging folder, so that the entries name /usr
# and the autostart entry can go to /etc.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
# What dpkg keeps when a person edited it (here: switched off the start at login).
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/xdg/autostart/skyglass.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
include(CPack)
