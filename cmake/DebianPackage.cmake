# The Debian packages (`scripts/package`, which runs cpack): one per component of LinuxInstall.cmake.
#   airfoldex            the window and the command line, with the manual, pages and completion
#   libtagwell0          Tagwell, the ID3 tag library          libtagwell-dev   its headers, CMake and pkg-config files
#   libticwell0          Ticwell, the timer library            libticwell-dev   the headers of both Ticwell libraries
#   libticwell-widget0   the widget through which a window hosts a Ticwell timer
# Their dependencies on Debian's libraries are computed by dpkg-shlibdeps; those on each other are
# exact versions.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME airfoldex)
set(CPACK_PACKAGE_VENDOR "The Airfoldex developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Airfoldex developers <developers@airfoldex.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's own libraries are found in the build folder; the dependency on their packages is
# the component's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
# Each library package says which package gives its soname (shlibs) and has the dynamic loader's
# cache brought up to date by libc's trigger; no maintainer script of ours runs.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
file(WRITE "${CMAKE_BINARY_DIR}/deb-control/triggers" "activate-noawait ldconfig\n")
foreach(library tagwell ticwell ticwell_widget)
  if(NOT TARGET ${library})
    continue()
  endif()
  string(REPLACE "_" "-" package "lib${library}0")
  string(TOUPPER "${library}" c)
  file(WRITE "${CMAKE_BINARY_DIR}/deb-control/${library}/shlibs" "lib${library} 0 ${package} (= ${PROJECT_VERSION})\n")
  set(CPACK_DEBIAN_${c}_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/deb-control/${library}/shlibs"
                                                "${CMAKE_BINARY_DIR}/deb-control/triggers")
endforeach()
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/deb")

set(CPACK_COMPONENTS_ALL ${AIRFOLDEX_DEB_COMPONENTS})
foreach(package component IN ZIP_LISTS AIRFOLDEX_DEB_PACKAGES AIRFOLDEX_DEB_COMPONENTS)
  string(TOUPPER "${component}" c)
  set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${c}_FILE_NAME DEB-DEFAULT)
endforeach()

# Debian's descriptions: a summary line, then the long text (each line of it begins with a space).
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "moves a radio station's audio library between automation systems
Airfoldex takes a folder exported from one radio automation system and
writes it in the form another system imports: the audio unchanged (MP3
decoded to PCM WAV), the metadata (cut number, title, artist, intro and
segue times, ending, air dates, category) where the target keeps it (RIFF
chunks such as cart, scot and LIST/INFO, XML sidecars, tags), and one line
per file in a results log.
.
This package holds the desktop window (airfoldex) and the command line
for scripted and unattended runs (airfoldex-cli), with the manual.")
set(CPACK_DEBIAN_TAGWELL_DESCRIPTION "ID3v1 and ID3v2 tag library
Tagwell reads, changes and writes the ID3v1 and ID3v2 tags of MP3 files;
the two tags of a file are written in one step, into a copy that replaces
the file only once both are in place.")
set(CPACK_DEBIAN_TAGWELL_DEV_DESCRIPTION "ID3v1 and ID3v2 tag library (development files)
Tagwell reads, changes and writes the ID3v1 and ID3v2 tags of MP3 files.
.
This package holds its headers, and the CMake and pkg-config files with
which other programs build against it.")
set(CPACK_DEBIAN_TICWELL_DESCRIPTION "timer library with a benchmark of its intervals
Ticwell is a timer control on Qt Core: an interval in milliseconds, events
while it runs, and a benchmark of how long its intervals really take.")
set(CPACK_DEBIAN_TICWELL_WIDGET_DESCRIPTION "Qt widget that hosts a Ticwell timer
The small widget through which a Qt Widgets window hosts an instance of
the Ticwell timer control.")
set(CPACK_DEBIAN_TICWELL_DEV_DESCRIPTION "timer library with a benchmark of its intervals (development files)
Ticwell is a timer control on Qt Core, with a widget for Qt Widgets windows.
.
This package holds the headers of both libraries, and the CMake and
pkg-config files with which other programs build against them.")

set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION sound)
foreach(c TAGWELL TICWELL TICWELL_WIDGET)
  set(CPACK_DEBIAN_${c}_PACKAGE_SECTION libs)
endforeach()
foreach(c TAGWELL_DEV TICWELL_DEV)
  set(CPACK_DEBIAN_${c}_PACKAGE_SECTION libdevel)
endforeach()

# Dependencies among the packages (the same version), and on Debian's development packages.
set(exact "(= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libtagwell0 ${exact}")
if(AIRFOLDEX_WITH_QT)
  string(APPEND CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS ", libticwell0 ${exact}, libticwell-widget0 ${exact}")
  set(CPACK_DEBIAN_TICWELL_WIDGET_PACKAGE_DEPENDS "libticwell0 ${exact}")
  set(CPACK_DEBIAN_TICWELL_DEV_PACKAGE_DEPENDS
      "libticwell0 ${exact}, libticwell-widget0 ${exact}, qt6-base-dev")
endif()
set(CPACK_DEBIAN_TAGWELL_DEV_PACKAGE_DEPENDS "libtagwell0 ${exact}")
# Where bash completion and man pages are read.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "bash-completion")

include(CPack)

# `cmake --build build --target deb`: the packages in build/deb. CPack gives a package with a shared
# library in /usr/lib postinst and postrm scripts that call ldconfig, which libc's trigger does
# instead (see above); debs.cmake takes them out again.
find_program(AIRFOLDEX_DPKG_DEB dpkg-deb)
add_custom_target(deb
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${CPACK_PACKAGE_DIRECTORY}"
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config "${CMAKE_BINARY_DIR}/CPackConfig.cmake"
  COMMAND ${CMAKE_COMMAND} -DDEBS=${CPACK_PACKAGE_DIRECTORY} -DDPKG_DEB=${AIRFOLDEX_DPKG_DEB}
          -P "${PROJECT_SOURCE_DIR}/packaging/linux/debs.cmake"
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
  COMMENT "Making the Debian packages in ${CPACK_PACKAGE_DIRECTORY}"
  VERBATIM)
