# Shared part of the ARM toolchain files: clang compiling for another
# processor on an x86-64 Debian host, against that architecture's multiarch
# libraries (dpkg --add-architecture), with its binutils, and qemu-user to run
# what is built. The including file sets QUENDA_CROSS_TRIPLE, the Debian
# multiarch triple, and QUENDA_CROSS_QEMU, the qemu-user program for it.
#
# Debian's gcc cross compilers cannot be installed beside gcc-multilib (the
# i386 build), clang with --target can. The target flag goes into the
# *_FLAGS_INIT variables (CMake links through the compiler with them), so
# CMAKE_C_FLAGS carries it to everything built later from this build's
# settings (the installed-consumer test).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
foreach(kind C CXX)
  set(CMAKE_${kind}_FLAGS_INIT "--target=${QUENDA_CROSS_TRIPLE}")
endforeach()
# Debian's gcc links with --as-needed, and a shared object takes libgcc's
# helpers (32-bit ARM's integer division) from the static libgcc; its clang
# does neither, which would leave the library needing libstdc++, libm and
# libgcc_s. (The library throws nothing, so no unwinder comes along.)
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-Wl,--as-needed")
endforeach()
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -static-libgcc")
set(CMAKE_LIBRARY_ARCHITECTURE ${QUENDA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The target's own binutils: the host nm and readelf would not read the
# shared object's symbols the way its architecture defines them.
foreach(tool ar ranlib nm readelf objdump strip)
  string(TOUPPER ${tool} variable)
  find_program(CMAKE_${variable} ${QUENDA_CROSS_TRIPLE}-${tool} REQUIRED)
endforeach()

# Runs the tests (and gtest's test discovery) under qemu-user. Building for a
# board needs no qemu: without it, build with -DQUENDA_BUILD_TESTS=OFF.
find_program(QUENDA_CROSS_EMULATOR ${QUENDA_CROSS_QEMU})
if(QUENDA_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENDA_CROSS_EMULATOR})
endif()
# A test that starts programs of the target itself (the console's, the
# installed consumer's) runs under this prefix: a user namespace whose own
# binfmt_misc hands them to qemu. The other tests stay outside any user
# namespace, where root keeps what it may do (open a terminal another holds
# exclusively, become nobody).
set(QUENDA_BINFMT_RUNNER bash ${CMAKE_CURRENT_LIST_DIR}/../tools/private-binfmt.sh run)

# The -dev package of libieee1284 for another architecture conflicts with the
# amd64 one that provides the header, so the runtime is linked by path.
set(IEEE1284_LIBRARY /usr/lib/${QUENDA_CROSS_TRIPLE}/libieee1284.so.3 CACHE FILEPATH "libieee1284 to link")
