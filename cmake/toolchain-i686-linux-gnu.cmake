# 32-bit x86 Linux, cross-built with Debian's g++-i686-linux-gnu and run under qemu-i386. No
# compile option is added here: the build selects SSE2 float math for a 32-bit x86 target itself.
#   cmake --preset cross-i686   (or: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-linux-gnu.cmake ...)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORRELIN_CROSS_TRIPLE i686-linux-gnu)
set(ORRELIN_QEMU qemu-i386)
# The processor with every feature qemu emulates, AVX2 among them, so all three fill paths run.
set(ORRELIN_QEMU_OPTIONS -cpu max)
include(${CMAKE_CURRENT_LIST_DIR}/OrrelinCrossLinux.cmake)
