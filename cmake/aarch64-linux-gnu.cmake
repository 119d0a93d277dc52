# 64-bit ARM (arm64) build on an x86-64 Debian host: clang, the arm64
# multiarch libraries, binutils-aarch64-linux-gnu; qemu-user runs the tests.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUENDA_CROSS_TRIPLE aarch64-linux-gnu)
set(QUENDA_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross-linux.cmake)
