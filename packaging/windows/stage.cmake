# Prepares the staged installation folder STAGE for the installer and the .zip:
# - strips the symbols and debugging information from every executable and DLL with STRIP (the build
#   folder keeps them, for debugging);
# - writes the installer's two file lists into OUT: install-files.nsh (a File line for each file,
#   under the SetOutPath of its folder) and uninstall-files.nsh (a Delete line for each, then RMDir
#   for each folder, deepest first), so that the uninstaller removes exactly what the installer wrote
#   and nothing of the person's own.
file(GLOB_RECURSE binaries LIST_DIRECTORIES false "${STAGE}/*.exe" "${STAGE}/*.dll")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND "${STRIP}" --strip-unneeded "${binary}" RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "${STRIP} could not strip ${binary}")
  endif()
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT files)
set(install "")
set(uninstall "")
set(folders "")
set(current "-")
foreach(file IN LISTS files)
  get_filename_component(folder "${file}" DIRECTORY)
  string(REPLACE "/" "\\" win_file "${file}")
  string(REPLACE "/" "\\" win_folder "${folder}")
  if(NOT folder STREQUAL current)
    if(folder STREQUAL "")
      string(APPEND install "SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND install "SetOutPath \"$INSTDIR\\${win_folder}\"\n")
      list(APPEND folders "${win_folder}")
    endif()
    set(current "${folder}")
  endif()
  string(APPEND install "File \"${STAGE}/${file}\"\n")
  string(APPEND uninstall "Delete \"$INSTDIR\\${win_file}\"\n")
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  string(APPEND uninstall "RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
file(WRITE "${OUT}/install-files.nsh" "${install}")
file(WRITE "${OUT}/uninstall-files.nsh" "${uninstall}")
