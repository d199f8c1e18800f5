# Cross-builds the Windows program on Debian with mingw-w64 (g++-mingw-w64-x86-64-posix: the posix
# thread model gives std::thread and std::mutex). Executables and DLLs link the compiler's own
# libraries statically, so they import only system DLLs, our own DLLs, libmpg123's and Qt's. Tests
# and the test discovery run under wine.
#
# AIRFOLDEX_WINDOWS_DEPS lists the install prefixes of the Windows builds of the libraries we depend
# on (libmpg123, GoogleTest, Qt 6); scripts/build-windows passes them from its cache. Qt's CMake
# packages are found there; its build tools (moc, rcc, uic) are the host's, named by QT_HOST_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES AIRFOLDEX_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
# pkg-config sees the Windows libraries only, never the host's.
set(pkg_config_dirs "/usr/${triple}/lib/pkgconfig")
foreach(prefix IN LISTS AIRFOLDEX_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${prefix}")
  list(PREPEND pkg_config_dirs "${prefix}/lib/pkgconfig")
endforeach()
list(JOIN pkg_config_dirs ":" pkg_config_dirs)
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_dirs}")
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
