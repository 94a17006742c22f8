# Cross-compiling for 64-bit Windows with the mingw-w64 GCC (Debian: g++-mingw-w64-x86-64).
#   cmake --preset mingw            (or: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake ...)
# MINGW_THREADS picks Debian's compiler variant: "win32" (no std::thread or std::mutex, nothing
# extra linked) or "posix" (winpthreads, linked statically); empty takes the system default.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Target triple of the mingw-w64 tools")
set(MINGW_THREADS "" CACHE STRING "Thread model of the compiler variant: win32, posix or empty")
if(MINGW_THREADS)
  set(orrelin_mingw_suffix -${MINGW_THREADS})
endif()
set(CMAKE_C_COMPILER ${MINGW_PREFIX}-gcc${orrelin_mingw_suffix})
set(CMAKE_CXX_COMPILER ${MINGW_PREFIX}-g++${orrelin_mingw_suffix})
set(CMAKE_RC_COMPILER ${MINGW_PREFIX}-windres)

# Libraries and headers come from the target's sysroot; programs run during the build from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Built programs can be run on the host through Wine, when it is installed.
find_program(ORRELIN_WINE wine)
if(ORRELIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORRELIN_WINE})
endif()
