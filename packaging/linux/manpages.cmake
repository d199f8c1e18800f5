# Writes the manual pages OUT/PAGE.1.gz from the programs' own --help texts with help2man, so that a
# page says what the program says (cmake -P; see LinuxInstall.cmake for the variables). A command of
# airfoldex-cli gets its own page, airfoldex-cli-COMMAND (`man airfoldex-cli convert` finds it).
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY "${OUT}")
set(pages
  "airfoldex-cli|move a radio station's audio library from one automation system to another|-"
  "airfoldex-cli-convert|convert a folder exported from one automation system into another's form|convert"
  "airfoldex-cli-formats|list the systems Airfoldex reads and writes|formats"
  "airfoldex-cli-inspect|show what Airfoldex reads from source files|inspect"
  "airfoldex-cli-tags|show or set the ID3 tags of an MP3 file|tags")
if(GUI)
  list(APPEND pages "airfoldex|the desktop window of Airfoldex|-")
endif()
file(STRINGS "${CHANGELOG}" trailer REGEX "^ -- .*  [A-Z][a-z][a-z], " LIMIT_COUNT 1)
string(REGEX REPLACE "^.*  ([A-Z][a-z][a-z], .*)$" "\\1" release_date "${trailer}")
execute_process(COMMAND date -u -d "${release_date}" +%s OUTPUT_VARIABLE release_time
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT release_time MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no release date in ${CHANGELOG}: '${trailer}'")
endif()

foreach(entry IN LISTS pages)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 page)
  list(GET fields 1 description)
  list(GET fields 2 command)
  if(command STREQUAL "-")
    set(command "")
  endif()
  set(program "${CLI}")
  if(page STREQUAL "airfoldex")
    set(program "${GUI}")
  endif()
  # help2man runs the program with --help; a command's page runs it through a one-line script.
  set(run "${OUT}/${page}")
  file(WRITE "${run}" "#!/bin/sh\nexec \"${program}\" ${command} \"$@\"\n")
  file(CHMOD "${run}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
       WORLD_EXECUTE)
  # The date of the release (the changelog's latest entry) and no locale of the machine: the same
  # page on every build.
  set(ENV{SOURCE_DATE_EPOCH} ${release_time})
  set(ENV{LC_ALL} C.UTF-8)
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND "${HELP2MAN}" --no-info --no-discard-stderr --locale=C.UTF-8 --version-string=${VERSION}
                          "--name=${description}" "--include=${INCLUDE}" --output=${OUT}/${page}.1 ${run}
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  file(REMOVE "${run}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man could not write ${page}.1: ${errors}")
  endif()
  execute_process(COMMAND "${GZIP}" -9nf "${OUT}/${page}.1" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${page}.1")
  endif()
endforeach()
