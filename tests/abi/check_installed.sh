#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the C consumer against
# the installed library twice: through pkg-config, and through the CMake
# package. Both programs must run.
#   check_installed.sh BUILD_DIR CONSUMER_C C_COMPILER "C_FLAGS"
set -euo pipefail
build=$1 consumer=$2 cc=$3 cflags=$4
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

mkdir "$scratch/project"
cp "$consumer" "$scratch/project/consumer.c"
cat >"$scratch/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(consumer C)
find_package(quenda 1 REQUIRED CONFIG)
add_executable(consumer consumer.c)
target_link_libraries(consumer PRIVATE quenda::quenda)
CMAKE
cmake -S "$scratch/project" -B "$scratch/project-build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" >/dev/null
cmake --build "$scratch/project-build" >/dev/null
LD_LIBRARY_PATH=$libdir "$scratch/project-build/consumer"
echo "installed library: pkg-config and CMake consumers built and ran"
