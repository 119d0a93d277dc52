#!/usr/bin/env bash
# Builds the Debian packages from the working tree, runs lintian on them, and
# installs them on a clean root of this machine's Debian release, where the
# sample receipt is built with pkg-config and printed on the installed virtual
# printer: its pages, its transcript and its output must be those of the same
# receipt printed in the build tree BUILT (a configured and built tree of this
# checkout). The Python receipt, run with the root's python3 and the installed
# quenda package, must print the same pages, transcript and output, and so
# must the Pascal receipt compiled there with the root's fpc and the installed
# unit, and the Java receipt (compiled in BUILT) run with the root's JRE and the
# installed jar.
#
#   bash tools/check-debian-packages.sh BUILT
#
# Needs root and Debian. The clean root is made once per machine with
# debootstrap (a minimal root of the release, RELEASE being bookworm, trixie...:
# /var/tmp/fresh-RELEASE-base when ../shared/tools/fresh-ci already made one,
# else /var/tmp/quenda-RELEASE-base) and every run works on a throw-away copy
# of it (tools/debian-root.sh). Where no such root can be made, the packages
# are installed on this machine and purged again afterwards.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
built=$(cd "$1" && pwd)
work=$root/build-ci/packages
packages=(libquenda1 libquenda-dev quenda-tools libquenda-doc python3-quenda fp-units-quenda libquenda-java
          printer-driver-quenda)
export DEBIAN_FRONTEND=noninteractive
mkdir -p "$work"

step() { printf '%s: %s\n' "packages" "$*"; }
fail() { printf '%s: FAILED: %s\n' "packages" "$*" >&2; exit 1; }

# ---- The package version is the project's.
project_version=$(sed -n 's/^project(quenda VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
package_version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
[[ $package_version == "$project_version" ]] ||
    fail "debian/changelog says $package_version, CMakeLists.txt $project_version"
if [[ -f $root/LICENSE ]]; then
    # debian/copyright carries the licence text of LICENSE, word for word.
    licence_words() { tr -s '[:space:]' '\n' | grep -v '^\.$' | grep -v '^$'; }
    # The indented body of the stand-alone "License: Expat" paragraph.
    copyright_licence() {
        awk '/^License: Expat$/ { body = ""; on = 1; next } on && /^ / { body = body $0 "\n"; next }
             { on = 0 } END { printf "%s", body }' "$root/debian/copyright"
    }
    diff -q <(copyright_licence | licence_words) \
        <(sed -n '/^Permission is hereby granted/,$p' "$root/LICENSE" | licence_words) >/dev/null ||
        fail "the licence text in debian/copyright differs from LICENSE"
    holder=$(sed -n 's/^Copyright (c) //p' "$root/LICENSE")
    grep -qxF "Copyright: $holder" "$root/debian/copyright" ||
        fail "debian/copyright does not name the holder of LICENSE, $holder"
fi

# ---- Build. The sources are copied beside the build directory of the last run,
# so an unchanged file is not compiled again.
source_dir=$work/libquenda-$package_version
mkdir -p "$source_dir"
find "$source_dir" -mindepth 1 -maxdepth 1 ! -name 'obj-*' -exec rm -rf {} +
rm -f "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo
(cd "$root" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
    tar -xf - -C "$source_dir"
step "dpkg-buildpackage -us -uc -b"
(cd "$source_dir" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
    dpkg-buildpackage -us -uc -b -nc >"$work/build.log" 2>&1) ||
    { tail -40 "$work/build.log"; fail "dpkg-buildpackage (log: $work/build.log)"; }
debs=()
for package in "${packages[@]}"; do
    deb=$(ls "$work/${package}_${package_version}_"*.deb)
    debs+=("$deb")
done

step "lintian"
lintian_status=0
lintian_report=$(lintian --fail-on error "$work"/libquenda_"${package_version}"_*.changes 2>&1) || lintian_status=$?
grep -v 'running with root privileges is not recommended' <<<"$lintian_report" | sed 's/^/  /' || true
((lintian_status == 0)) || fail "lintian reports errors"

# ---- What the build tree prints: the reference.
receipt_run() { # VIRTUAL_PRINTER RECEIPT OUT_DIR [ROOT_PREFIX]
    "$1" run --document=present --control "$3/control.sock" --out "$3/pages" -- "$2" /dev/ttyS0 \
        >"$3/output.txt" 2>"$3/errors.txt"
}
rm -rf "$work/reference" "$work/installed"
mkdir -p "$work/reference" "$work/installed"
receipt_run "$built/tools/virtual-printer/quenda-virtual-printer" "$built/examples/receipt" "$work/reference" ||
    fail "the build tree's receipt did not print: $(cat "$work/reference/errors.txt")"

# ---- On the installed packages: build the receipt with pkg-config, print it on
# the installed virtual printer, print the Python receipt there with the
# installed package, find a man page. Runs as the script of a shell on the
# clean root (or on this machine), with the packages in $1.
read -r -d '' on_installed <<'EOF' || true
set -euo pipefail
debs=$1 out=$2 example=$3 python_example=$4 pascal_example=$5 java_example=$6
apt-get -o DPkg::Lock::Timeout=600 -qq update
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
    "$debs"/*.deb gcc g++ libc6-dev pkgconf man-db fp-compiler default-jre-headless >/dev/null
# The sample receipts as libquenda-dev ships them, the tree's own: those are built and printed.
shipped=/usr/share/doc/libquenda-dev/examples
cmp "$shipped/receipt.c" "$example" && cmp "$shipped/receipt.py" "$python_example"
example=$shipped/receipt.c python_example=$shipped/receipt.py
# The installed header, nothing else: the tree is not in reach.
cc -Wall -Werror -o "$out/receipt" "$example" $(pkg-config --cflags --libs quenda)
quenda-virtual-printer run --document=present --control "$out/control.sock" --out "$out/pages" \
    -- "$out/receipt" /dev/ttyS0 >"$out/output.txt" 2>"$out/errors.txt"
# The package from /usr/lib/python3/dist-packages, the library from the
# dynamic loader: nothing of the tree is on the path.
mkdir -p "$out/python"
quenda-virtual-printer run --document=present --control "$out/python/control.sock" \
    --out "$out/python/pages" -- python3 -I "$python_example" /dev/ttyS0 \
    >"$out/python/output.txt" 2>"$out/errors.txt"
python3 -I -c 'import quenda; print(quenda.__file__)' >"$out/python/module.txt"
# The Pascal receipt: fpc finds the installed unit through its own configuration.
mkdir -p "$out/pascal/objects"
fpc -l- -vewn -FU"$out/pascal/objects" -o"$out/pascal/receipt" "$pascal_example" >"$out/pascal/fpc.txt"
quenda-virtual-printer run --document=present --control "$out/pascal/control.sock" \
    --out "$out/pascal/pages" -- "$out/pascal/receipt" /dev/ttyS0 >"$out/pascal/output.txt" 2>"$out/errors.txt"
# The Java receipt: quenda.jar's manifest brings JNA from /usr/share/java.
mkdir -p "$out/java"
quenda-virtual-printer run --document=present --control "$out/java/control.sock" \
    --out "$out/java/pages" -- java -cp "/usr/share/java/quenda.jar:$java_example" Receipt /dev/ttyS0 \
    >"$out/java/output.txt" 2>"$out/errors.txt"
# The CUPS driver: the backend runs as root only to become lp, whom the
# postinst put in the group of the serial ports; the PPD passes CUPS's check.
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends cups-client >/dev/null
{
    stat -c '%a %U' /usr/lib/cups/backend/quenda
    id -nG lp
    cupstestppd -q /usr/share/ppd/quenda/quenda.ppd && echo "PPD passes"
} >"$out/cups.txt"
# The C++ receipt from libquenda-dev's examples, built with the installed
# quenda.hpp and every warning an error, and its Python twin beside it.
mkdir -p "$out/cpp" "$out/cpp-python"
g++ -std=c++20 -Wall -Wextra -Werror -o "$out/receipt-cpp" "$shipped/receipt.cpp" $(pkg-config --cflags --libs quenda)
quenda-virtual-printer run --control "$out/cpp/control.sock" --out "$out/cpp/pages" \
    -- "$out/receipt-cpp" /dev/ttyS0 >"$out/cpp/output.txt" 2>"$out/errors.txt"
quenda-virtual-printer run --control "$out/cpp-python/control.sock" --out "$out/cpp-python/pages" \
    -- python3 -I "$shipped/receipt_layout.py" /dev/ttyS0 >"$out/cpp-python/output.txt" 2>"$out/errors.txt"
man -w FormatTX >"$out/man.txt"
man -w FormataTX quenda quenda.hpp test-quenda quenda-virtual-printer quenda-setup quenda-cups >>"$out/man.txt"
EOF

release=$(bash "$root/tools/debian-root.sh" codename)
base=""
for candidate in "/var/tmp/fresh-$release-base" "/var/tmp/quenda-$release-base"; do
    [[ -n $release && -x $candidate/usr/bin/apt-get ]] && { base=$candidate; break; }
done
if [[ -z $base && -n $release ]] && command -v debootstrap >/dev/null; then
    step "making a minimal $release root in /var/tmp/quenda-$release-base (once per machine)"
    if bash "$root/tools/debian-root.sh" make "$release" "/var/tmp/quenda-$release-base" >"$work/debootstrap.log" 2>&1; then
        base=/var/tmp/quenda-$release-base
    else
        step "no clean root: $(tail -1 "$work/debootstrap.log")"
    fi
fi

installed=$work/installed
if [[ -n $base ]]; then
    step "installing the packages on a clean $release root (a copy of $base)"
    # The packages and the receipts, nothing else of the tree or its build.
    stage=$work/stage
    rm -rf "$stage"
    mkdir -p "$stage"
    cp "${debs[@]}" "$root/examples/receipt.c" "$root/examples/receipt.py" "$root/examples/receipt.pas" "$stage/"
    cp "$built/java/receipt-java.jar" "$stage/"
    bash "$root/tools/debian-root.sh" run "$base" --overlay --bind "$stage" --bind "$installed" -- \
        /bin/bash -c "$on_installed" _ "$stage" "$installed" "$stage/receipt.c" "$stage/receipt.py" \
        "$stage/receipt.pas" "$stage/receipt-java.jar" ||
        fail "on the clean root: $(cat "$installed/errors.txt" 2>/dev/null)"
else
    for package in "${packages[@]}"; do
        ! dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^ii' ||
            fail "$package is installed already on this machine: it would be purged"
    done
    step "no clean root can be made: installing the packages on this machine, purged afterwards"
    mkdir -p "$installed/debs"
    cp "${debs[@]}" "$installed/debs/"
    set +e
    bash -c "$on_installed" _ "$installed/debs" "$installed" "$root/examples/receipt.c" \
        "$root/examples/receipt.py" "$root/examples/receipt.pas" "$built/java/receipt-java.jar" </dev/null
    rc=$?
    set -e
    apt-get -o DPkg::Lock::Timeout=600 purge -y -qq "${packages[@]}" >/dev/null
    ((rc == 0)) || fail "on this machine: $(cat "$installed/errors.txt" 2>/dev/null)"
fi

# ---- The same receipt, page for page.
grep -q '/man3/FormatTX\.3' "$installed/man.txt" || fail "man -w FormatTX found no page"
# The CUPS driver as the package left it.
[[ $(sed -n 1p "$installed/cups.txt") == "744 root" ]] || fail "the backend: $(sed -n 1p "$installed/cups.txt")"
grep -qw dialout <(sed -n 2p "$installed/cups.txt") || fail "lp is not in dialout: $(sed -n 2p "$installed/cups.txt")"
grep -qx "PPD passes" "$installed/cups.txt" || fail "cupstestppd refuses the installed PPD"
# The receipt printed in DIR (its output.txt and pages/) is the build tree's; WHAT names it.
same_receipt() { # WHAT DIR
    cmp "$work/reference/output.txt" "$2/output.txt" || fail "$1: the output differs from the C receipt's"
    cmp "$work/reference/pages/transcript.txt" "$2/pages/transcript.txt" ||
        fail "$1: the transcript differs from the C receipt's"
    [[ -n $pages && $pages == "$(cd "$2/pages" && ls -- *.png)" ]] || fail "$1: the pages printed differ"
    for page in $pages; do
        cmp "$work/reference/pages/$page" "$2/pages/$page" || fail "$1: page $page differs"
    done
}
pages=$(cd "$work/reference/pages" && ls -- *.png)
same_receipt "the installed receipt" "$installed"
# The Python receipt: the package installed where Debian's python3 looks, the
# same commands sent as by the C receipt.
[[ $(cat "$installed/python/module.txt") == /usr/lib/python3/dist-packages/quenda/__init__.py ]] ||
    fail "python3 imported quenda from $(cat "$installed/python/module.txt"), not the package"
same_receipt "the Python receipt" "$installed/python"
# The installed unit itself, not a copy compiled again from a source beside it.
! grep -q 'Compiling .*quenda\.pas' "$installed/pascal/fpc.txt" ||
    fail "fpc compiled the unit quenda again instead of using the installed one"
same_receipt "the Pascal receipt" "$installed/pascal"
same_receipt "the Java receipt" "$installed/java"
# The C++ receipt and its Python twin: the same output, transcript and page.
for twin in cpp cpp-python; do
    [[ $(cat "$installed/$twin/output.txt") == "Printer: ready" ]] ||
        fail "the $twin receipt said: $(cat "$installed/$twin/output.txt")"
    cmp "$installed/cpp/pages/transcript.txt" "$installed/$twin/pages/transcript.txt" ||
        fail "the $twin receipt's transcript differs"
    cmp "$installed/cpp/pages/page-001.png" "$installed/$twin/pages/page-001.png" ||
        fail "the $twin receipt's page differs"
done
step "$(wc -w <<<"$pages") pages and $(wc -l <"$installed/pages/transcript.txt") transcript lines" \
    "the same from the installed packages as from the build tree, and from the installed" \
    "python3-quenda's receipt.py, fp-units-quenda's receipt.pas and libquenda-java's Receipt;" \
    "libquenda-dev's receipt.cpp and receipt_layout.py alike;" \
    "man -w FormatTX: $(head -1 "$installed/man.txt")"
