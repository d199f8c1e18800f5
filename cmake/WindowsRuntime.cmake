# The Windows program as it runs and as it ships.
#
# Run: the Qt DLLs and plugins are copied beside the executables in bin/, in the layout windeployqt
# makes (Qt6*.dll beside the program, platforms/, styles/), so that the window and the Qt test suites
# start from the build folder, under wine too. The tests also get Qt6Test.dll and the offscreen
# platform.
#
# Ship: `cmake --install` puts what a station needs, and nothing else, into one folder: the window,
# the CLI, Tagwell, Ticwell, libmpg123, the Qt DLLs and plugins the window loads, the settings
# template, the manual and the licences. The target windows-packages makes the installer (NSIS) and
# the portable .zip from that folder.

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
find_package(Qt6 QUIET COMPONENTS Test)

set(qt_program_dlls Qt6::Core Qt6::Gui Qt6::Widgets)
set(qt_program_plugins platforms Qt6::QWindowsIntegrationPlugin styles Qt6::QWindowsVistaStylePlugin)
set(qt_test_dlls "")
set(qt_test_plugins platforms Qt6::QOffscreenIntegrationPlugin)
if(TARGET Qt6::Test)
  list(APPEND qt_test_dlls Qt6::Test)
endif()

set(copy_commands "")
foreach(dll IN LISTS qt_program_dlls qt_test_dlls)
  list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:${dll}>"
       "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endforeach()
foreach(list_name qt_program_plugins qt_test_plugins)
  set(pairs ${${list_name}})
  while(pairs)
    list(POP_FRONT pairs folder plugin)
    list(APPEND copy_commands
         COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}"
         COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:${plugin}>"
                 "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}")
  endwhile()
endforeach()
add_custom_target(qt-runtime ALL ${copy_commands}
                  COMMENT "Copying the Qt DLLs and plugins beside the executables")
add_dependencies(airfoldex qt-runtime)

# ---- what ships --------------------------------------------------------------------------------

# Everything lands in the installation folder itself (C:\Program Files\Airfoldex): the program
# finds its DLLs, plugins, settings template and manual beside itself. The import libraries and
# headers of Tagwell and Ticwell are for developers and stay in the build folder.
install(TARGETS airfoldex airfoldex-cli tagwell ticwell ticwell_widget
        RUNTIME DESTINATION . COMPONENT program
        LIBRARY DESTINATION . COMPONENT program
        ARCHIVE DESTINATION lib COMPONENT sdk EXCLUDE_FROM_ALL)
foreach(dll IN LISTS qt_program_dlls)
  install(FILES "$<TARGET_FILE:${dll}>" DESTINATION . COMPONENT program)
endforeach()
set(pairs ${qt_program_plugins})
while(pairs)
  list(POP_FRONT pairs folder plugin)
  install(FILES "$<TARGET_FILE:${plugin}>" DESTINATION ${folder} COMPONENT program)
endwhile()
install(FILES "${MPG123_PREFIX}/bin/libmpg123-0.dll" DESTINATION . COMPONENT program)
install(FILES "${PROJECT_SOURCE_DIR}/data/Airfoldex.INI" "${PROJECT_SOURCE_DIR}/docs/manual.md"
        DESTINATION . COMPONENT program)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/images" DESTINATION . COMPONENT program)

# The licences of what ships: Qt (LGPL 3, with the notices of the libraries it bundles, as Debian
# records them), libmpg123 (LGPL 2.1), and where the sources of both are.
# The versions and source packages come from what the cache entries record of their making.
get_filename_component(qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
set(QT_VERSION "${Qt6Core_VERSION}")
set(QT_SOURCE "(not recorded)")
set(MPG123_SOURCE "(not recorded)")
if(EXISTS "${qt_prefix}/RECIPE")
  file(STRINGS "${qt_prefix}/RECIPE" QT_SOURCE LIMIT_COUNT 1 REGEX "^source: ")
  string(REGEX REPLACE "^source: " "" QT_SOURCE "${QT_SOURCE}")
endif()
if(EXISTS "${MPG123_PREFIX}/SOURCE")
  file(STRINGS "${MPG123_PREFIX}/SOURCE" MPG123_SOURCE LIMIT_COUNT 1 REGEX "^source: ")
  string(REGEX REPLACE "^source: " "" MPG123_SOURCE "${MPG123_SOURCE}")
endif()
string(REGEX REPLACE "^.*: ([^)]+)\\)$" "\\1" QT_DEBIAN_VERSION "${QT_SOURCE}")
string(REGEX REPLACE "^.*: ([^)]+)\\)$" "\\1" MPG123_DEBIAN_VERSION "${MPG123_SOURCE}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY.txt.in" "${CMAKE_BINARY_DIR}/THIRD-PARTY.txt"
               @ONLY NEWLINE_STYLE CRLF)
install(FILES "${CMAKE_BINARY_DIR}/THIRD-PARTY.txt" DESTINATION . COMPONENT program)
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION licences RENAME Qt-LGPL-3.txt COMPONENT program)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION licences RENAME Qt-GPL-3.txt COMPONENT program)
install(FILES /usr/share/doc/qt6-base-dev-tools/copyright DESTINATION licences RENAME Qt-copyright.txt
        COMPONENT program)
install(FILES "${MPG123_PREFIX}/bin/libmpg123-COPYING.txt" DESTINATION licences
        RENAME libmpg123-COPYING.txt COMPONENT program)

# ---- the installer and the portable .zip ----------------------------------------------------------

find_program(AIRFOLDEX_MAKENSIS makensis)
find_program(AIRFOLDEX_ZIP zip)
set(package_name "airfoldex-${PROJECT_VERSION}-win64")
set(stage "${CMAKE_BINARY_DIR}/package/Airfoldex")
configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/airfoldex.nsi.in" "${CMAKE_BINARY_DIR}/package/airfoldex.nsi"
               @ONLY)
if(AIRFOLDEX_MAKENSIS AND AIRFOLDEX_ZIP)
  set(installer "${CMAKE_BINARY_DIR}/${package_name}.exe")
  set(portable "${CMAKE_BINARY_DIR}/${package_name}.zip")
  add_custom_command(OUTPUT "${installer}" "${portable}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${stage}"
    COMMAND ${CMAKE_COMMAND} --install "${CMAKE_BINARY_DIR}" --component program --prefix "${stage}"
    # Stripped; the installer lists each file it writes, so that the uninstaller removes exactly those.
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DOUT=${CMAKE_BINARY_DIR}/package -DSTRIP=${CMAKE_STRIP}
            -P "${PROJECT_SOURCE_DIR}/packaging/windows/stage.cmake"
    COMMAND ${AIRFOLDEX_MAKENSIS} -V2 -NOCD "${CMAKE_BINARY_DIR}/package/airfoldex.nsi"
    COMMAND ${CMAKE_COMMAND} -E rm -f "${portable}"
    COMMAND ${CMAKE_COMMAND} -E chdir "${CMAKE_BINARY_DIR}/package" ${AIRFOLDEX_ZIP} -q -r -X "${portable}" Airfoldex
    DEPENDS airfoldex airfoldex-cli tagwell ticwell ticwell_widget qt-runtime
            "${CMAKE_BINARY_DIR}/package/airfoldex.nsi" "${CMAKE_BINARY_DIR}/THIRD-PARTY.txt"
            "${PROJECT_SOURCE_DIR}/data/Airfoldex.INI" "${PROJECT_SOURCE_DIR}/docs/manual.md"
            "${PROJECT_SOURCE_DIR}/packaging/windows/stage.cmake"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/package"
    COMMENT "Making ${package_name}.exe (the installer) and ${package_name}.zip"
    VERBATIM)
  add_custom_target(windows-packages DEPENDS "${installer}" "${portable}")
endif()
