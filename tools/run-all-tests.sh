#!/usr/bin/env bash
# Installs what is missing, then builds and tests every configuration that CI
# runs: the normal build with warnings as errors, the same under ASan+UBSan,
# the 32-bit (i386) build, and the kernel tests: the normal and the i386
# library in QEMU guests on the kernel's own serial and parallel drivers
# (ctest label kernel, registered in the normal build). Runs unattended (no
# standard input needed); installing needs root on Debian, otherwise what is
# missing is only listed.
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
# readers, a font). The i386 -dev package of libieee1284 conflicts with the
# amd64 one that provides the header, so only its runtime is installed.
native_packages=(cmake g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libieee1284-3-dev
                 libcairo2-dev libzint-dev zbar-tools zxing-cpp-tools fonts-dejavu-core)
i386_packages=(g++-multilib libgtest-dev:i386 libgmock-dev:i386 libieee1284-3:i386)
# The kernel tests' emulator; the guests' kernel and busybox are fetched by
# the tests themselves with apt-get download.
kernel_packages=(qemu-system-x86)

installed() {
    local package=$1 name=${1%%:*} arch
    if [[ $package == *:* ]]; then arch=${package#*:}; else arch=$(dpkg --print-architecture); fi
    dpkg-query -W -f='${db:Status-Abbrev} ${Architecture}\n' "$name" 2>/dev/null |
        awk -v want="$arch" '$1 == "ii" && ($2 == want || $2 == "all") { found = 1 } END { exit !found }'
}

install_missing() {
    command -v dpkg-query >/dev/null || { echo "not a Debian system: install the build dependencies by hand"; return; }
    local missing=() package
    for package in "${native_packages[@]}" "${i386_packages[@]}" "${kernel_packages[@]}"; do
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

# A configuration that finds no test fails, and a test that hangs is stopped
# after --timeout seconds instead of holding up the whole run.
run_tests() {
    ctest --test-dir "$1" -j"$jobs" --output-on-failure --no-tests=error --timeout 300 "${@:2}" </dev/null
}

# configuration name, the tests it runs (ctest options), then cmake options.
run_configuration() {
    local name=$1 dir=$root/build-ci/$1 selection
    read -ra selection <<<"$2"
    shift 2
    echo
    echo "==== $name"
    if cmake -S "$root" -B "$dir" -DQUENDA_WERROR=ON "$@" &&
        cmake --build "$dir" -j"$jobs" &&
        run_tests "$dir" "${selection[@]}"; then
        return
    fi
    failed+=("$name")
}

# The kernel tests run from the normal build, once the i386 build exists too.
run_kernel_configuration() {
    local started=$SECONDS
    echo
    echo "==== kernel"
    run_tests "$root/build-ci/normal" -L kernel || failed+=(kernel)
    echo "kernel configuration: $((SECONDS - started)) s"
}

install_missing
run_configuration normal "-LE kernel" -DQUENDA_KERNEL_TESTS=ON -DQUENDA_KERNEL_I386_BUILD="$root/build-ci/i386"
run_configuration sanitizers "" -DQUENDA_SANITIZE=ON
run_configuration i386 "" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i386-linux.cmake" -DQUENDA_BUILD_VIRTUAL_PRINTER=OFF
run_kernel_configuration

echo
if ((${#failed[@]})); then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all configurations built and passed: normal, sanitizers, i386, kernel"
