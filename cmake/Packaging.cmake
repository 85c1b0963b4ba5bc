# The Debian packages: `cpack -G DEB` in the build folder (or the `package`
# target) gives two packages, installed under /usr, with their library
# dependencies found by dpkg-shlibdeps:
#
#   lintrova-cli_<version>_amd64.deb  the console program, the device
#       simulator, the USB device manager (no Qt; the console's USB
#       connections load it too), the script templates and examples, their
#       manual pages, the shell completion and the user documentation.
#       Nothing of Qt.
#   lintrova_<version>_amd64.deb      the window program, the discovery
#       control (its dialogs are Qt widgets, so it links Qt), its menu entry,
#       icons, file types, AppStream description, help pages and manual page;
#       it depends on lintrova-cli of the same version and on the Qt platform
#       plugins, which Qt itself only recommends.
#
# Every install() rule names its component (`cli` or `gui`); a rule without
# one falls to `cli` (CMAKE_INSTALL_DEFAULT_COMPONENT_NAME in the top
# CMakeLists.txt), so no installed file is left out of both packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lintrova)
set(CPACK_PACKAGE_VENDOR Quoril)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put that one line before
# each package's own description; the first line of each component's
# description below is its synopsis.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
if(LINTROVA_WITH_QT)
  set(CPACK_COMPONENTS_ALL cli gui)
else()
  # Without the window program there is no window package.
  set(CPACK_COMPONENTS_ALL cli)
endif()
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quoril Lintrova team <lintrova@quoril.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quoril.example/lintrova")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The component libraries in <libdir>/lintrova are private plugins, loaded by
# path and never through the dynamic linker's cache, so the packages need no
# maintainer scripts; CPack adds an ldconfig call for any library under
# /usr/lib, and the step after packaging takes it out again.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebWithoutLdconfig.cmake)
# Strip the programs and libraries (the component install step below also
# drops their .comment section, as Debian's own packages do).
set(CPACK_STRIP_FILES ON)

# Debian wraps the extended description at 80 columns: every line here is
# shorter, and CPack puts a blank before each.
set(CPACK_DEBIAN_CLI_PACKAGE_NAME lintrova-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION comm)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "console terminal for audio-visual control equipment
Lintrova opens one connection to a controlled device (a serial port, a
telnet session to an Ovalis network-to-serial interface, or USB), sends
commands, shortcut keys, hex strings or scripts, and records every command
and answer.
.
This package holds the console program lintrova-cli, the device simulator
ovalis-sim and the USB device manager. The window program and the Ovalis
discovery control (for lintrova-cli --discover) are in the package lintrova.")

set(CPACK_DEBIAN_GUI_PACKAGE_NAME lintrova)
set(CPACK_DEBIAN_GUI_PACKAGE_SECTION comm)
set(CPACK_COMPONENT_GUI_DESCRIPTION
    "terminal for audio-visual control equipment
Lintrova opens one connection to a controlled device (a serial port, a
telnet session to an Ovalis network-to-serial interface, or USB), sends
commands from the keyboard, shortcut keys, hex strings or scripts, and shows
every command and answer as text and hexadecimal in up to four panes.
.
This package holds the window program lintrova with its menu entry, icons,
file types and help pages, and the Ovalis discovery control.")
# The window needs lintrova-cli (its component libraries) of the same
# version, and a Qt platform plugin to open a window at all.
set(CPACK_COMPONENT_GUI_DEPENDS cli)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The desktop caches (menu, icons, file types) are refreshed by Debian's
# triggers on the folders the package installs into.
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
# lintrova-cli --discover loads the discovery control of the window package.
set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS "bash-completion, lintrova")

include(CPack)

# After the programs and libraries are installed (and stripped when asked),
# drop their .comment and .note sections, as Debian's packaging does: they
# hold only the compiler's version.
find_program(LINTROVA_OBJCOPY NAMES objcopy ${CMAKE_OBJCOPY})
if(LINTROVA_OBJCOPY)
  foreach(component cli gui)
    install(CODE "
      set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
      file(GLOB elves LIST_DIRECTORIES false \"\${root}/${CMAKE_INSTALL_BINDIR}/*\"
           \"\${root}/${LINTROVA_COMPONENT_LIBDIR}/*.so\")
      foreach(elf IN LISTS elves)
        file(READ \"\${elf}\" magic LIMIT 4 HEX)
        if(magic STREQUAL \"7f454c46\")
          execute_process(COMMAND \"${LINTROVA_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                  \"\${elf}\" RESULT_VARIABLE failed)
          if(failed)
            message(FATAL_ERROR \"objcopy could not drop the .comment section of \${elf}\")
          endif()
        endif()
      endforeach()"
      COMPONENT ${component})
  endforeach()
endif()
