#!/usr/bin/env bash
# Builds the Debian packages from the working tree, runs lintian on them, and
# installs them on a clean root of this machine's Debian release, where the
# sample receipt is built with pkg-config and printed on the installed virtual
# printer: its pages, its transcript and its output must be those of the same
# receipt printed in the build tree BUILT (a configured and built tree of this
# checkout). The Python receipt, run with the root's python3 and the installed
# quenda package, must print the same pages, transcript and output.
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
packages=(libquenda1 libquenda-dev quenda-tools libquenda-doc python3-quenda)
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
debs=$1 out=$2 example=$3 python_example=$4
apt-get -o DPkg::Lock::Timeout=600 -qq update
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
    "$debs"/*.deb gcc libc6-dev pkgconf man-db >/dev/null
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
man -w FormatTX >"$out/man.txt"
man -w FormataTX quenda test-quenda quenda-virtual-printer >>"$out/man.txt"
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
    # The packages and the two receipts, nothing else of the tree or its build.
    stage=$work/stage
    rm -rf "$stage"
    mkdir -p "$stage"
    cp "${debs[@]}" "$root/examples/receipt.c" "$root/examples/receipt.py" "$stage/"
    bash "$root/tools/debian-root.sh" run "$base" --overlay --bind "$stage" --bind "$installed" -- \
        /bin/bash -c "$on_installed" _ "$stage" "$installed" "$stage/receipt.c" "$stage/receipt.py" ||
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
        "$root/examples/receipt.py" </dev/null
    rc=$?
    set -e
    apt-get -o DPkg::Lock::Timeout=600 purge -y -qq "${packages[@]}" >/dev/null
    ((rc == 0)) || fail "on this machine: $(cat "$installed/errors.txt" 2>/dev/null)"
fi

# ---- The same receipt, page for page.
grep -q '/man3/FormatTX\.3' "$installed/man.txt" || fail "man -w FormatTX found no page"
cmp "$work/reference/output.txt" "$installed/output.txt" || fail "the receipt's output differs"
cmp "$work/reference/pages/transcript.txt" "$installed/pages/transcript.txt" || fail "the transcripts differ"
pages=$(cd "$work/reference/pages" && ls -- *.png)
[[ -n $pages && $pages == "$(cd "$installed/pages" && ls -- *.png)" ]] || fail "the pages printed differ"
for page in $pages; do
    cmp "$work/reference/pages/$page" "$installed/pages/$page" || fail "page $page differs"
done
# The Python receipt: the package installed where Debian's python3 looks, the
# same commands sent as by the C receipt.
[[ $(cat "$installed/python/module.txt") == /usr/lib/python3/dist-packages/quenda/__init__.py ]] ||
    fail "python3 imported quenda from $(cat "$installed/python/module.txt"), not the package"
cmp "$work/reference/pages/transcript.txt" "$installed/python/pages/transcript.txt" ||
    fail "the Python receipt's transcript differs from the C receipt's"
cmp "$work/reference/output.txt" "$installed/python/output.txt" ||
    fail "the Python receipt's output differs from the C receipt's"
[[ $pages == "$(cd "$installed/python/pages" && ls -- *.png)" ]] || fail "the Python receipt's pages differ"
for page in $pages; do
    cmp "$work/reference/pages/$page" "$installed/python/pages/$page" || fail "the Python receipt's page $page differs"
done
step "$(wc -w <<<"$pages") pages and $(wc -l <"$installed/pages/transcript.txt") transcript lines" \
    "the same from the installed packages as from the build tree, and from the installed" \
    "python3-quenda's receipt.py; man -w FormatTX:" \
    "$(head -1 "$installed/man.txt")"
