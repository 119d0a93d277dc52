# 32-bit ARM hard-float (armhf) build on an x86-64 Debian host: clang, the
# armhf multiarch libraries, binutils-arm-linux-gnueabihf; qemu-user runs the
# tests. clang's default for this triple is Debian's armhf baseline (ARMv7,
# VFPv3-D16, Thumb-2).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(QUENDA_CROSS_TRIPLE arm-linux-gnueabihf)
set(QUENDA_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross-linux.cmake)
