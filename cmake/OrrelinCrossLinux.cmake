# The shared part of the Linux cross toolchains (toolchain-<processor>-linux-gnu.cmake): Debian's
# cross compiler for ORRELIN_CROSS_TRIPLE (g++-<triple>), the libraries and headers of its
# sysroot /usr/<triple>, and the built programs run through qemu-user with that sysroot, so that
# ctest and the build's own test discovery can start them on this machine.
#
# The toolchain files set ORRELIN_CROSS_TRIPLE, CMAKE_SYSTEM_PROCESSOR, ORRELIN_QEMU (the
# qemu-user program) and optionally ORRELIN_QEMU_OPTIONS before including this file. Nothing here
# adds a compile option: the build itself picks what a target needs for its float rules
# (cmake/OrrelinFlags.cmake).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ORRELIN_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ORRELIN_CROSS_TRIPLE}-g++)

# Libraries and headers come from the target's sysroot; programs run during the build from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ORRELIN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The built programs run under qemu-user (Debian: qemu-user), which loads the target's dynamic
# linker and shared libraries from the sysroot. The cross presets link statically all the same:
# qemu-i386 7.2 hangs when a dynamically linked 32-bit program starts a thread.
find_program(ORRELIN_QEMU_PROGRAM ${ORRELIN_QEMU})
if(ORRELIN_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORRELIN_QEMU_PROGRAM} ${ORRELIN_QEMU_OPTIONS}
      -L /usr/${ORRELIN_CROSS_TRIPLE})
endif()
