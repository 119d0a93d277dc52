#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed console on
# the installed virtual printer over the parallel path, which needs the
# installed libieee1284 stand-in: the installed tree works without the build
# tree. The run starts with its output folder cleared of an earlier run's pages.
#   check_installed_tools.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/installed

cmake --install "$build" --prefix "$prefix" >/dev/null
for tool in bin/test-quenda bin/quenda-virtual-printer bin/quenda-setup; do
    [[ -x $prefix/$tool ]] || { echo "not installed: $tool"; exit 1; }
done
libdir=$(dirname "$(find "$prefix" -name 'libquenda.so.1' -print -quit)")
[[ -r $libdir/quenda/libquenda-ieee1284-standin.so ]] || { echo "no stand-in in $libdir/quenda"; exit 1; }

# What a longer earlier run left goes; what is not the printer's stays.
mkdir "$scratch/out"
echo earlier >"$scratch/out/page-007.png"
echo mine >"$scratch/out/notes.txt"

# Open the parallel port, print a word, ask the status (144: ready, over the
# parallel lines), close, leave.
input=$'1\n/dev/parport0\n2\nFROM-THE-INSTALLED-TREE\n1\n0\n0\n0\n0\n7\n9\n99\n'
LD_LIBRARY_PATH=$libdir "$prefix/bin/quenda-virtual-printer" run --parallel --out "$scratch/out" \
    --control "$scratch/control.sock" -- "$prefix/bin/test-quenda" <<<"$input" >"$scratch/console.txt"
grep -q "Status is: 144" "$scratch/console.txt" || { cat "$scratch/console.txt"; exit 1; }
grep -q "FROM-THE-INSTALLED-TREE" "$scratch/out/transcript.txt" || { cat "$scratch/out/transcript.txt"; exit 1; }
[[ ! -e $scratch/out/page-007.png && -e $scratch/out/page-001.png && -e $scratch/out/notes.txt ]] ||
    { ls -l "$scratch/out"; exit 1; }
echo "installed tools: the console printed on the virtual printer through the installed stand-in"
