# 64-bit Arm Linux, cross-built with Debian's g++-aarch64-linux-gnu and run under qemu-aarch64.
#   cmake --preset cross-aarch64   (or: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake ...)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ORRELIN_CROSS_TRIPLE aarch64-linux-gnu)
set(ORRELIN_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/OrrelinCrossLinux.cmake)
