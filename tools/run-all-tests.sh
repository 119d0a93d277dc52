#!/usr/bin/env bash
# Installs what is missing, then builds and tests every configuration that CI
# runs: the normal build with warnings as errors, the same under ASan+UBSan,
# the 32-bit (i386) build, and the arm64 and armhf builds with their tests
# under qemu-user. Runs unattended (no standard input needed);
# installing needs root on Debian, otherwise what is missing is only listed.
#
#   bash tools/run-all-tests.sh
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
# Configurations build and test side by side where there are cores for it:
# one lane per four cores (a single lane below eight), the cores shared out
# among the lanes. A configuration in a lane keeps its output in its log,
# printed whole when it ends.
lanes=$((jobs >= 8 ? jobs / 4 : 1))
lane_jobs=$(((jobs + lanes - 1) / lanes))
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
# arm64 and armhf: clang compiles for them (Debian's gcc cross compilers
# cannot be installed beside g++-multilib) against each architecture's own
# libraries, their binutils read the shared object, qemu-user runs the tests.
arm_packages=(clang qemu-user binutils-aarch64-linux-gnu binutils-arm-linux-gnueabihf)
for arch in arm64 armhf; do
    arm_packages+=("libc6-dev:$arch" "libstdc++-12-dev:$arch" "libgtest-dev:$arch" "libgmock-dev:$arch"
                   "libieee1284-3:$arch")
done

installed() {
    local package=$1 name=${1%%:*} arch
    if [[ $package == *:* ]]; then arch=${package#*:}; else arch=$(dpkg --print-architecture); fi
    dpkg-query -W -f='${db:Status-Abbrev} ${Architecture}\n' "$name" 2>/dev/null |
        awk -v want="$arch" '$1 == "ii" && ($2 == want || $2 == "all") { found = 1 } END { exit !found }'
}

install_missing() {
    command -v dpkg-query >/dev/null || { echo "not a Debian system: install the build dependencies by hand"; return; }
    local missing=() package
    for package in "${native_packages[@]}" "${i386_packages[@]}" "${arm_packages[@]}"; do
        installed "$package" || missing+=("$package")
    done
    ((${#missing[@]} == 0)) && { echo "all build dependencies are installed"; return; }
    if [[ $(id -u) -ne 0 ]]; then
        echo "missing (run as root to install): ${missing[*]}"
        return
    fi
    local arch
    for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\(.*\)/\1/p' | sort -u); do
        dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
    done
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

passed=()
failed=()

# configuration name, then cmake options; emulated=1 before the call runs its
# tests through tools/private-binfmt.sh (programs built for another
# processor). A configuration that finds no test fails, and a test that hangs
# is stopped after --timeout seconds instead of holding up the whole run.
run_configuration() {
    local name=$1 dir=$root/build-ci/$1 started=$SECONDS through=()
    shift
    [[ -n ${emulated-} ]] && through=(bash "$root/tools/private-binfmt.sh" run)
    echo
    echo "==== $name"
    if cmake -S "$root" -B "$dir" -DQUENDA_WERROR=ON "$@" &&
        cmake --build "$dir" -j"$lane_jobs" &&
        "${through[@]}" ctest --test-dir "$dir" -j"$lane_jobs" --output-on-failure --no-tests=error --timeout 300 </dev/null; then
        echo "==== $name: passed in $((SECONDS - started)) s"
        return 0
    fi
    echo "==== $name: FAILED after $((SECONDS - started)) s"
    return 1
}

declare -A lane_of=()   # pid of a configuration running in a lane -> its name

# Records how a configuration ended (name, its status).
record() {
    if (($2 == 0)); then passed+=("$1"); else failed+=("$1"); fi
}

# Waits for one configuration in a lane to end, prints its log, records it.
finish_one() {
    local pid status
    wait -n -p pid "${!lane_of[@]}"
    status=$?
    cat "$root/build-ci/${lane_of[$pid]}.log"
    record "${lane_of[$pid]}" "$status"
    unset "lane_of[$pid]"
}

# Like run_configuration, in a lane of its own when there are several.
start_configuration() {
    if ((lanes == 1)); then
        run_configuration "$@"
        record "$1" $?
        return
    fi
    while ((${#lane_of[@]} >= lanes)); do finish_one; done
    mkdir -p "$root/build-ci"
    echo "---- $1 started"
    run_configuration "$@" >"$root/build-ci/$1.log" 2>&1 </dev/null &
    lane_of[$!]=$1
}

install_missing
start_configuration normal
start_configuration sanitizers -DQUENDA_SANITIZE=ON
start_configuration i386 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i386-linux.cmake" -DQUENDA_BUILD_VIRTUAL_PRINTER=OFF

# arm64 and armhf, every test under qemu-user. The tests start programs of
# the target themselves (the console, the installed consumer), so the run
# hands ARM programs to qemu through a binfmt_misc of its own user
# namespace, never the machine's. A kernel that cannot do that (before
# Linux 6.7) leaves the two untested: said so, and a failure under CI=true.
arm_not_run=
if arm_unavailable=$(bash "$root/tools/private-binfmt.sh" check); then
    for arm in arm64:aarch64-linux-gnu armhf:arm-linux-gnueabihf; do
        emulated=1 start_configuration "${arm%%:*}" \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/${arm#*:}.cmake" -DQUENDA_BUILD_VIRTUAL_PRINTER=OFF
    done
else
    arm_not_run="arm64, armhf: $arm_unavailable"
    echo
    echo "==== not run: $arm_not_run"
    [[ ${CI:-} == true ]] && failed+=("arm64 armhf (not run: $arm_unavailable)")
fi

while ((${#lane_of[@]})); do finish_one; done
echo
[[ -n $arm_not_run ]] && echo "not run: $arm_not_run"
if ((${#failed[@]})); then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all configurations built and passed: ${passed[*]}"
