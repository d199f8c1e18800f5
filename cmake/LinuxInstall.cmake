# What `cmake --install` puts where on Linux, in the places Debian keeps them:
#   bin/airfoldex, bin/airfoldex-cli                         the window and the command line
#   lib/ARCH/libtagwell.so.0, libticwell.so.0, libticwell_widget.so.0   the component libraries
#   include/tagwell, include/ticwell, lib/ARCH/cmake/{Tagwell,Ticwell}, lib/ARCH/pkgconfig   for others
#   share/airfoldex/Airfoldex.INI, manual.md, images/        the settings template, the manual (F1)
#   share/applications, share/icons/hicolor                  the desktop menu's entry and its icon
#   share/man/man1, share/bash-completion/completions        manual pages, completion
#   share/doc/PACKAGE                                        copyright, changelog, examples
# Each file belongs to the component that becomes its Debian package (DebianPackage.cmake).
include(GNUInstallDirs)
# Libraries in Debian's multiarch folder (lib/x86_64-linux-gnu) under any prefix: the dynamic loader
# and pkg-config look there under /usr/local as under /usr. (Qt's CMake files have set
# CMAKE_INSTALL_LIBDIR to "lib" before this for any prefix but /usr.)
set(AIRFOLDEX_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
if(CMAKE_LIBRARY_ARCHITECTURE AND AIRFOLDEX_LIBDIR STREQUAL "lib")
  set(AIRFOLDEX_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
endif()

# An installation under a prefix other than /usr (/usr/local, a folder of one's own) finds its
# libraries through a path relative to the executables; the package's, in /usr, needs none and
# keeps none (see the install step below).
set(AIRFOLDEX_INSTALL_RPATH "$ORIGIN/../${AIRFOLDEX_LIBDIR}")
set_target_properties(airfoldex-cli PROPERTIES INSTALL_RPATH "${AIRFOLDEX_INSTALL_RPATH}")
if(AIRFOLDEX_WITH_QT)
  set_target_properties(airfoldex PROPERTIES INSTALL_RPATH "${AIRFOLDEX_INSTALL_RPATH}")
  set_target_properties(ticwell_widget PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

set(doc "${CMAKE_INSTALL_DATADIR}/doc")
set(linux "${PROJECT_SOURCE_DIR}/packaging/linux")

# ---- the program ---------------------------------------------------------------------------------

set(programs airfoldex-cli)
if(AIRFOLDEX_WITH_QT)
  list(APPEND programs airfoldex)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# The package's executables keep no search path: its libraries are where the system looks.
install(CODE [[
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    # (Names of its own: the install script compares the component's name with "program".)
    foreach(airfoldex_executable airfoldex airfoldex-cli)
      set(airfoldex_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${airfoldex_executable}")
      if(EXISTS "${airfoldex_file}")
        file(RPATH_REMOVE FILE "${airfoldex_file}")
      endif()
    endforeach()
  endif()]] COMPONENT program)

install(FILES "${PROJECT_SOURCE_DIR}/data/Airfoldex.INI" "${PROJECT_SOURCE_DIR}/docs/manual.md"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/airfoldex COMPONENT program)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/images" DESTINATION ${CMAKE_INSTALL_DATADIR}/airfoldex
        COMPONENT program FILES_MATCHING PATTERN "*.png")
if(AIRFOLDEX_WITH_QT)
  install(FILES "${linux}/airfoldex.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
  install(FILES "${linux}/airfoldex.svg" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT program)
  foreach(size 48 128 256)
    install(FILES "${linux}/icons/airfoldex-${size}.png"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME airfoldex.png
            COMPONENT program)
  endforeach()
endif()
install(FILES "${PROJECT_SOURCE_DIR}/examples/airfoldex-nightly.service"
              "${PROJECT_SOURCE_DIR}/examples/airfoldex-nightly.timer"
        DESTINATION ${doc}/airfoldex/examples COMPONENT program)

# Manual pages, made from the programs' own --help texts by help2man so that they say what the
# programs say, and bash completion, made from the programs' lists of commands, options and
# systems. Both need the programs built for this machine.
find_program(AIRFOLDEX_HELP2MAN help2man)
find_program(AIRFOLDEX_GZIP gzip)
set(AIRFOLDEX_MAN_DIR "${CMAKE_BINARY_DIR}/man")
set(AIRFOLDEX_COMPLETION_DIR "${CMAKE_BINARY_DIR}/completion")
set(man_pages airfoldex-cli airfoldex-cli-convert airfoldex-cli-formats airfoldex-cli-inspect airfoldex-cli-tags)
if(AIRFOLDEX_WITH_QT)
  list(APPEND man_pages airfoldex)
endif()
set(man_outputs "")
foreach(page IN LISTS man_pages)
  list(APPEND man_outputs "${AIRFOLDEX_MAN_DIR}/${page}.1.gz")
endforeach()
if(AIRFOLDEX_HELP2MAN AND AIRFOLDEX_GZIP AND NOT CMAKE_CROSSCOMPILING)
  set(gui "")
  if(AIRFOLDEX_WITH_QT)
    set(gui "$<TARGET_FILE:airfoldex>")
  endif()
  add_custom_command(
    OUTPUT ${man_outputs}
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:airfoldex-cli> "-DGUI=${gui}" -DOUT=${AIRFOLDEX_MAN_DIR}
            -DHELP2MAN=${AIRFOLDEX_HELP2MAN} -DGZIP=${AIRFOLDEX_GZIP} -DVERSION=${PROJECT_VERSION}
            -DINCLUDE=${linux}/manpages.h2m -DCHANGELOG=${linux}/changelog -P ${linux}/manpages.cmake
    DEPENDS airfoldex-cli ${gui} ${linux}/manpages.cmake ${linux}/manpages.h2m ${linux}/changelog
    COMMENT "Writing the manual pages from the programs' --help")
  add_custom_target(airfoldex_man_pages ALL DEPENDS ${man_outputs})
  install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
else()
  message(STATUS "help2man or gzip not found: no manual pages are made or installed")
endif()
if(NOT CMAKE_CROSSCOMPILING)
  add_custom_command(
    OUTPUT "${AIRFOLDEX_COMPLETION_DIR}/airfoldex-cli" "${AIRFOLDEX_COMPLETION_DIR}/airfoldex"
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:airfoldex-cli> -DOUT=${AIRFOLDEX_COMPLETION_DIR}
            -DTEMPLATE=${linux}/airfoldex-cli.bash.in -DGUI_SCRIPT=${linux}/airfoldex.bash
            -P ${linux}/completion.cmake
    DEPENDS airfoldex-cli ${linux}/completion.cmake ${linux}/airfoldex-cli.bash.in ${linux}/airfoldex.bash
    COMMENT "Writing the bash completion from the command line's lists")
  add_custom_target(airfoldex_completion ALL DEPENDS "${AIRFOLDEX_COMPLETION_DIR}/airfoldex-cli")
  set(completions "${AIRFOLDEX_COMPLETION_DIR}/airfoldex-cli")
  if(AIRFOLDEX_WITH_QT)
    list(APPEND completions "${AIRFOLDEX_COMPLETION_DIR}/airfoldex")
  endif()
  install(FILES ${completions} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          COMPONENT program)
endif()

# ---- Tagwell and Ticwell: shared libraries, and what other programs build against ----------------

include(CMakePackageConfigHelpers)

# airfoldex_install_library(<target> COMPONENT <runtime> DEV <dev> EXPORT <set>)
function(airfoldex_install_library target)
  cmake_parse_arguments(L "" "COMPONENT;DEV;EXPORT" "" ${ARGN})
  install(TARGETS ${target} EXPORT ${L_EXPORT}
          LIBRARY DESTINATION ${AIRFOLDEX_LIBDIR} COMPONENT ${L_COMPONENT} NAMELINK_COMPONENT ${L_DEV}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()

# airfoldex_install_package_files(<Name> <dev component> <version>): NameConfig.cmake, its version
# file and the exported targets, in lib/cmake/<Name>.
function(airfoldex_install_package_files name dev)
  set(dir "${AIRFOLDEX_LIBDIR}/cmake/${name}")
  configure_package_config_file("${linux}/${name}Config.cmake.in" "${CMAKE_BINARY_DIR}/cmake/${name}Config.cmake"
                                INSTALL_DESTINATION "${dir}")
  write_basic_package_version_file("${CMAKE_BINARY_DIR}/cmake/${name}ConfigVersion.cmake"
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES "${CMAKE_BINARY_DIR}/cmake/${name}Config.cmake" "${CMAKE_BINARY_DIR}/cmake/${name}ConfigVersion.cmake"
          DESTINATION "${dir}" COMPONENT ${dev})
  install(EXPORT ${name}Targets NAMESPACE ${name}:: DESTINATION "${dir}" COMPONENT ${dev})
endfunction()

# pkg-config files: paths relative to the .pc file's place, so that they hold for any prefix.
function(airfoldex_install_pc name dev)
  file(RELATIVE_PATH PC_PREFIX "/prefix/${AIRFOLDEX_LIBDIR}/pkgconfig" "/prefix")
  set(PC_LIBDIR "${AIRFOLDEX_LIBDIR}")
  set(PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
  set(PC_VERSION "${PROJECT_VERSION}")
  configure_file("${linux}/${name}.pc.in" "${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc" @ONLY)
  install(FILES "${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc" DESTINATION ${AIRFOLDEX_LIBDIR}/pkgconfig
          COMPONENT ${dev})
endfunction()

airfoldex_install_library(tagwell COMPONENT tagwell DEV tagwell_dev EXPORT TagwellTargets)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/tagwell/include/tagwell" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT tagwell_dev)
airfoldex_install_package_files(Tagwell tagwell_dev)
airfoldex_install_pc(tagwell tagwell_dev)

if(AIRFOLDEX_WITH_QT)
  airfoldex_install_library(ticwell COMPONENT ticwell DEV ticwell_dev EXPORT TicwellTargets)
  airfoldex_install_library(ticwell_widget COMPONENT ticwell_widget DEV ticwell_dev EXPORT TicwellTargets)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}/usr/${AIRFOLDEX_LIBDIR}/libticwell_widget.so.${PROJECT_VERSION}\")
    endif()" COMPONENT ticwell_widget)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/ticwell/include/ticwell"
                    "${PROJECT_SOURCE_DIR}/ticwell/widget/include/ticwell"
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT ticwell_dev)
  airfoldex_install_package_files(Ticwell ticwell_dev)
  airfoldex_install_pc(ticwell ticwell_dev)
  airfoldex_install_pc(ticwell_widget ticwell_dev)
endif()

# ---- each package's copyright and changelog ---------------------------------------------------------

set(AIRFOLDEX_DEB_PACKAGES airfoldex libtagwell0 libtagwell-dev)
set(AIRFOLDEX_DEB_COMPONENTS program tagwell tagwell_dev)
if(AIRFOLDEX_WITH_QT)
  list(APPEND AIRFOLDEX_DEB_PACKAGES libticwell0 libticwell-widget0 libticwell-dev)
  list(APPEND AIRFOLDEX_DEB_COMPONENTS ticwell ticwell_widget ticwell_dev)
endif()
if(AIRFOLDEX_GZIP)
  # Debian's changelog, compressed as Debian does (gzip -9n: no name, no time, the same bytes each time).
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/doc/changelog.gz"
                     COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/doc"
                     COMMAND ${AIRFOLDEX_GZIP} -9nc "${linux}/changelog" > "${CMAKE_BINARY_DIR}/doc/changelog.gz"
                     DEPENDS "${linux}/changelog")
  add_custom_target(airfoldex_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/doc/changelog.gz")
endif()
foreach(package component IN ZIP_LISTS AIRFOLDEX_DEB_PACKAGES AIRFOLDEX_DEB_COMPONENTS)
  install(FILES "${linux}/copyright" DESTINATION ${doc}/${package} COMPONENT ${component})
  if(AIRFOLDEX_GZIP)
    install(FILES "${CMAKE_BINARY_DIR}/doc/changelog.gz" DESTINATION ${doc}/${package} COMPONENT ${component})
  endif()
endforeach()
