#!/usr/bin/env bash
# A program that adds this source tree with add_subdirectory builds the
# library and nothing else of it (no tests, tools, examples, benchmarks or
# reference), and its C consumer links quenda::quenda and runs.
#   check_embedded.sh SOURCE_DIR CONSUMER_C C_COMPILER CXX_COMPILER
set -euo pipefail
source=$1 consumer=$2 cc=$3 cxx=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/project"
cp "$consumer" "$scratch/project/consumer.c"
cat >"$scratch/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(pos_app C CXX)
# What the program finds for itself does not switch on any part of the tree.
find_package(Doxygen QUIET)
find_package(benchmark QUIET)
find_package(GTest QUIET)
add_subdirectory("$source" libquenda)
add_executable(consumer consumer.c)
target_link_libraries(consumer PRIVATE quenda::quenda)

# Every target the library's tree defines, in all its folders.
function(targets_below dir out)
  get_property(found DIRECTORY "\${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "\${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    targets_below("\${subdir}" more)
    list(APPEND found \${more})
  endforeach()
  set(\${out} \${found} PARENT_SCOPE)
endfunction()
targets_below("$source" targets)
list(SORT targets)
file(WRITE "\${CMAKE_BINARY_DIR}/library-targets.txt" "\${targets}\n")
CMAKE

cmake -S "$scratch/project" -B "$scratch/build" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
expected="quenda;quenda_clock;quenda_communication;quenda_cxx;quenda_objects;quenda_operations;quenda_posix;quenda_sanitizers;quenda_v24;quenda_warnings"
actual=$(cat "$scratch/build/library-targets.txt")
if [ "$actual" != "$expected" ]; then
    echo "an embedding build defines more of this tree than the library:" >&2
    echo "  expected: $expected" >&2
    echo "  actual:   $actual" >&2
    exit 1
fi
cmake --build "$scratch/build" -j4 >/dev/null
"$scratch/build/consumer"
echo "embedded with add_subdirectory: the library's targets only; the consumer built and ran"
