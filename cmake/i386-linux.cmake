# 32-bit x86 build on a 64-bit Debian host (g++-multilib, i386 runtime libraries).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# Debian's i386 libieee1284 comes without its -dev package (which would
# conflict with the amd64 one that provides the header), so the runtime is
# linked by path.
set(IEEE1284_LIBRARY /usr/lib/i386-linux-gnu/libieee1284.so.3 CACHE FILEPATH "libieee1284 to link")
