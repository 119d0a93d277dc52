#!/bin/sh
# Installs what is missing (Debian 12 or 13), builds libquenda, the console
# and the virtual printer, and starts the console test-quenda with the virtual
# printer on /dev/ttyS0, with its live view in a browser. Type 1 and
# /dev/ttyS0 at the console to open the port; open the URL it prints to watch
# the pages appear as they are cut and to change the printer's state with a
# click (no browser needed: the pictures are in the receipts folder as well).
#
#   tools/try-console.sh [state options...]     e.g. --drawer=open --document=after:3
#
# QUENDA_BUILD_DIR (default build-console) and QUENDA_RECEIPTS (default
# ./receipts) choose where the build and the receipts go; QUENDA_WEB
# ([ADDRESS:]PORT, default 127.0.0.1:8631; 0 takes any free port) where the
# live view is served.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${QUENDA_BUILD_DIR:-$source_dir/build-console}
receipts=${QUENDA_RECEIPTS:-$PWD/receipts}
web=${QUENDA_WEB:-127.0.0.1:8631}

# Named as tools/debian-packages.sh reads them: the release's own names.
packages="build-essential cmake pkg-config libieee1284-3-dev libcairo2-dev libpng-dev libzint-dev fonts-dejavu-core libevent-dev"
. "$source_dir/tools/debian-packages.sh"
# shellcheck disable=SC2086 # one word per package
debian_install_missing $packages || { echo "try-console: nothing was built" >&2; exit 1; }

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target test-quenda quenda-virtual-printer quenda_ieee1284_standin

mkdir -p "$receipts"
cat <<MESSAGE

  The console runs on the virtual printer now. Open the port with option 1
  and the name /dev/ttyS0, print what you like, and leave with 99.
  Open the live view in a browser at the URL that follows (it holds a secret:
  only who has it sees the receipts and changes the printer): each page appears as it
  is cut, beside the commands received, and a click changes the paper, the
  drawer, the document, the presenter or takes the printer offline.
  The receipts also appear in $receipts
  (one PNG per page, and transcript.txt with every command received).
  In another terminal, 'quenda-virtual-printer set drawer=open' (or paper=out,
  document=present, ...) changes the printer as well:
    $build_dir/tools/virtual-printer/quenda-virtual-printer set drawer=open

MESSAGE
exec "$build_dir/tools/virtual-printer/quenda-virtual-printer" run --out "$receipts" --web "$web" "$@" -- \
    "$build_dir/testapp/test-quenda"
