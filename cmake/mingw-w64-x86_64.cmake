# Cross-builds the Windows program on Debian with mingw-w64 (g++-mingw-w64-x86-64-posix: the posix
# thread model gives std::thread and std::mutex). Executables and DLLs link the compiler's own
# libraries statically, so they import only system DLLs, tagwell.dll and libmpg123's DLL. Tests
# and the test discovery run under wine.
#
# AIRFOLDEX_WINDOWS_DEPS names the folder where the Windows builds of the libraries we depend on
# are installed (libmpg123, GoogleTest); scripts/build-windows fills it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES AIRFOLDEX_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
if(AIRFOLDEX_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${AIRFOLDEX_WINDOWS_DEPS}")
  # pkg-config sees the Windows libraries only, never the host's.
  set(ENV{PKG_CONFIG_LIBDIR} "${AIRFOLDEX_WINDOWS_DEPS}/lib/pkgconfig")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/${triple}/lib/pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

find_program(AIRFOLDEX_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${AIRFOLDEX_WINE}")
# Tests are listed when CTest runs, under wine, rather than after each build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
