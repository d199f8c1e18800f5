# The program is built in layers, each a static library that sees only its own folders and the
# layers below it: model -> formats (riff, sidecars, mp3) -> settings -> naming, scheduler ->
# engine -> the applications. An include that reaches upward does not compile.
#
# Each layer gets an include root under the build folder that holds links to its own source
# folders only; the roots of the layers below come with the libraries it links. A generated
# source that includes every header of the layer makes a header that reaches upward fail too,
# even when no source file of the layer includes it.

set(AIRFOLDEX_LAYERS_ENFORCED ON)

# airfoldex_layer(<target> FOLDERS <folder under src>... SOURCES <file>... DEPENDS <layer>...)
function(airfoldex_layer target)
  cmake_parse_arguments(L "" "" "FOLDERS;SOURCES;DEPENDS" ${ARGN})
  set(root "${CMAKE_BINARY_DIR}/layers/${target}")
  file(MAKE_DIRECTORY "${root}")

  set(includes "")
  foreach(folder IN LISTS L_FOLDERS)
    set(dir "${PROJECT_SOURCE_DIR}/src/${folder}")
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}/src" "${dir}/*.h")
    if(NOT IS_DIRECTORY "${dir}")
      continue()
    endif()
    if(AIRFOLDEX_LAYERS_ENFORCED)
      file(CREATE_LINK "${dir}" "${root}/${folder}" RESULT linked SYMBOLIC)
      if(NOT linked EQUAL 0)
        message(WARNING "Cannot link ${root}/${folder} (${linked}); layers are not enforced in this build.")
        set(AIRFOLDEX_LAYERS_ENFORCED OFF PARENT_SCOPE)
        set(AIRFOLDEX_LAYERS_ENFORCED OFF)
      endif()
    endif()
    list(SORT headers)
    foreach(h IN LISTS headers)
      string(APPEND includes "#include \"${h}\"\n")
    endforeach()
  endforeach()

  file(CONFIGURE OUTPUT "${root}/all_headers.cpp"
       CONTENT "// Every header of this layer, compiled with this layer's include paths only.\n${includes}"
       @ONLY)
  add_library(${target} STATIC ${L_SOURCES} "${root}/all_headers.cpp")
  if(AIRFOLDEX_LAYERS_ENFORCED)
    target_include_directories(${target} PUBLIC "${root}")
  else()
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  endif()
  target_link_libraries(${target} PUBLIC ${L_DEPENDS})
endfunction()
