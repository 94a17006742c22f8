# IBM Z Linux, big-endian, cross-built with Debian's g++-s390x-linux-gnu and run under qemu-s390x.
#   cmake --preset cross-s390x   (or: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-s390x-linux-gnu.cmake ...)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ORRELIN_CROSS_TRIPLE s390x-linux-gnu)
set(ORRELIN_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/OrrelinCrossLinux.cmake)
