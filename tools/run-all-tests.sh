#!/usr/bin/env bash
# Installs what is missing, then builds and tests every configuration that CI
# runs: the normal build with warnings as errors, the same under ASan+UBSan,
# and the 32-bit (i386) build. Runs unattended (no standard input needed);
# installing needs root on Debian, otherwise what is missing is only listed.
#
#   bash tools/run-all-tests.sh
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
export DEBIAN_FRONTEND=noninteractive
# Only the sanitizer build reads these.
export LSAN_OPTIONS="suppressions=$root/tools/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# The library and its tests; the virtual printer (cairo, zint, the barcode
# readers, its fonts); the reference (doxygen) and the Debian packages, their
# lint and the clean root they are installed on. The i386 -dev package of
# libieee1284 conflicts with the amd64 one that provides the header, so only
# its runtime is installed.
native_packages=(cmake g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libieee1284-3-dev
                 libcairo2-dev libzint-dev zbar-tools zxing-cpp-tools fonts-dejavu-core fonts-dejavu-extra
                 doxygen build-essential dpkg-dev debhelper lintian debootstrap)
i386_packages=(g++-multilib libgtest-dev:i386 libgmock-dev:i386 libieee1284-3:i386)

installed() {
    local package=$1 name=${1%%:*} arch
    if [[ $package == *:* ]]; then arch=${package#*:}; else arch=$(dpkg --print-architecture); fi
    dpkg-query -W -f='${db:Status-Abbrev} ${Architecture}\n' "$name" 2>/dev/null |
        awk -v want="$arch" '$1 == "ii" && ($2 == want || $2 == "all") { found = 1 } END { exit !found }'
}

install_missing() {
    command -v dpkg-query >/dev/null || { echo "not a Debian system: install the build dependencies by hand"; return; }
    local missing=() package
    for package in "${native_packages[@]}" "${i386_packages[@]}"; do
        installed "$package" || missing+=("$package")
    done
    ((${#missing[@]} == 0)) && { echo "all build dependencies are installed"; return; }
    if [[ $(id -u) -ne 0 ]]; then
        echo "missing (run as root to install): ${missing[*]}"
        return
    fi
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    # A freshly booted machine may still be running its own package updates:
    # wait for the package database instead of failing on its lock, and try
    # the index update again when it fails (a lock held, a mirror not answering).
    local apt=(apt-get -o DPkg::Lock::Timeout=600) try
    for try in 1 2 3; do
        "${apt[@]}" update </dev/null && break
        ((try == 3)) && exit 1
        sleep 30
    done
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null || exit 1
}

failed=()

# configuration name, then cmake options. A configuration that finds no test
# fails, and a test that hangs is stopped after --timeout seconds instead of
# holding up the whole run.
run_configuration() {
    local name=$1 dir=$root/build-ci/$1
    shift
    echo
    echo "==== $name"
    if cmake -S "$root" -B "$dir" -DQUENDA_WERROR=ON "$@" &&
        cmake --build "$dir" -j"$jobs" &&
        ctest --test-dir "$dir" -j"$jobs" --output-on-failure --no-tests=error --timeout 300 </dev/null; then
        return
    fi
    failed+=("$name")
}

# The Debian packages, built from the tree, linted, and installed on a clean
# root where the sample receipt must print as it does from the normal build.
run_packages() {
    echo
    echo "==== packages"
    local start=$SECONDS
    if [[ $(id -u) -ne 0 ]] || ! command -v dpkg-buildpackage >/dev/null; then
        echo "packages: needs root on Debian; not run"
        skipped+=(packages)
        return
    fi
    if bash "$root/tools/check-debian-packages.sh" "$root/build-ci/normal" </dev/null; then
        echo "packages: passed in $((SECONDS - start)) s"
        return
    fi
    failed+=(packages)
}

skipped=()
install_missing
run_configuration normal -DQUENDA_BUILD_DOCS=ON
# The reference is written once, by the normal configuration.
run_configuration sanitizers -DQUENDA_SANITIZE=ON -DQUENDA_BUILD_DOCS=OFF
run_configuration i386 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i386-linux.cmake" -DQUENDA_BUILD_VIRTUAL_PRINTER=OFF \
    -DQUENDA_BUILD_DOCS=OFF
run_packages

echo
if ((${#failed[@]})); then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all configurations built and passed: normal, sanitizers, i386${skipped[*]:+ (not run: ${skipped[*]})}"
if ((${#skipped[@]} == 0)); then echo "the Debian packages built, linted and installed on a clean root"; fi
