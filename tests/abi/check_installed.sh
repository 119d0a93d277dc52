#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the C consumer, then the
# consumer of the C++ interface (quenda.hpp), against the installed library
# twice: through pkg-config, and through the CMake package (quenda::quenda,
# quenda::cxx). Every program must run.
#   check_installed.sh BUILD_DIR CONSUMER_C C_COMPILER "C_FLAGS" CONSUMER_CXX CXX_COMPILER "CXX_FLAGS"
set -euo pipefail
build=$1 consumer=$2 cc=$3 cflags=$4 cxx_consumer=$5 cxx=$6 cxxflags=$7
# -O2: some warnings come only with the optimiser's flow analysis.
strict_cxx="-std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/installed

cmake --install "$build" --prefix "$prefix" >/dev/null
pcdir=$(dirname "$(find "$prefix" -name quenda.pc -print -quit)")
libdir=$(dirname "$(find "$prefix" -name 'libquenda.so.1' -print -quit)")

# shellcheck disable=SC2086 # the flags are words
"$cc" $cflags -std=c99 -Wall -Wextra -Wpedantic -Werror "$consumer" \
    $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs quenda) -o "$scratch/by-pkg-config"
LD_LIBRARY_PATH=$libdir "$scratch/by-pkg-config"
# shellcheck disable=SC2086 # the flags are words
"$cxx" $cxxflags $strict_cxx "$cxx_consumer" \
    $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs quenda) -o "$scratch/cxx-by-pkg-config"
LD_LIBRARY_PATH=$libdir "$scratch/cxx-by-pkg-config"

mkdir "$scratch/project"
cp "$consumer" "$scratch/project/consumer.c"
cp "$cxx_consumer" "$scratch/project/cxx_consumer.cpp"
cat >"$scratch/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer C CXX)
find_package(quenda 1 REQUIRED CONFIG)
add_executable(consumer consumer.c)
target_link_libraries(consumer PRIVATE quenda::quenda)
add_executable(cxx_consumer cxx_consumer.cpp)
separate_arguments(strict UNIX_COMMAND "${STRICT_CXX}")
target_compile_options(cxx_consumer PRIVATE ${strict})
target_link_libraries(cxx_consumer PRIVATE quenda::cxx)
CMAKE
cmake -S "$scratch/project" -B "$scratch/project-build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DSTRICT_CXX="$strict_cxx" >/dev/null
cmake --build "$scratch/project-build" >/dev/null
LD_LIBRARY_PATH=$libdir "$scratch/project-build/consumer"
LD_LIBRARY_PATH=$libdir "$scratch/project-build/cxx_consumer"
echo "installed library: pkg-config and CMake consumers, C and C++, built and ran"
