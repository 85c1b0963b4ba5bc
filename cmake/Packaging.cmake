# The Debian package: `cpack -G DEB` in the build folder (or the `package`
# target) gives lintrova_<version>_amd64.deb, installed under /usr, with its
# library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lintrova)
set(CPACK_PACKAGE_VENDOR Quoril)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal for audio-visual control equipment")
set(CPACK_PACKAGE_DESCRIPTION
    "Lintrova opens one connection to a controlled device (a serial port, a telnet
session to an Ovalis network-to-serial interface, or USB), sends commands from
the keyboard, shortcut keys, hex strings or scripts, and shows every command and
answer as text and hexadecimal in up to four panes. The package holds the
desktop program lintrova, the console front end lintrova-cli and the device
simulator ovalis-sim.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quoril Lintrova team <lintrova@quoril.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop caches (menu, icons, file types) are refreshed by Debian's
# triggers on the folders the package installs into.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
set(CPACK_STRIP_FILES ON)
include(CPack)
