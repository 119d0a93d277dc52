#!/usr/bin/env bash
# Installs what is missing, then builds and tests every configuration that CI
# runs: the normal build with warnings as errors, the same under ASan+UBSan,
# the 32-bit (i386) build, the arm64 and armhf builds with their tests under
# qemu-user, and the kernel tests: the normal and the i386 library in QEMU
# guests on the kernel's own serial and parallel drivers (ctest label kernel,
# registered in the normal build); then, as root, the Debian packages, and the
# normal configuration once more in a root of the other Debian release that
# this tree builds on (Debian 12 or 13). Runs unattended (no standard input
# needed).
# Installing takes root: as another user it goes through sudo when there is
# one, and otherwise stops after listing what is missing. It adds the i386,
# arm64 and armhf architectures to the machine's package system.
#
# A test that cannot run here (no private mount namespace, a missing tool) is
# reported as skipped and counted in the summary; with CI=true a skipped test
# fails its configuration, so that CI never passes on tests it did not run.
#
#   bash tools/run-all-tests.sh
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The other release's configuration runs this script in its root with
# --normal-only NAME --jobs N: the normal configuration alone, in
# build-ci/NAME, with N jobs.
only_normal='' jobs=$(nproc)
while (($#)); do
    case $1 in
        --normal-only) only_normal=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        *) echo "usage: bash tools/run-all-tests.sh" >&2; exit 2 ;;
    esac
done
# Configurations build and test side by side where there are cores for it:
# one lane per four cores (a single lane below eight), the cores shared out
# among the lanes. A configuration in a lane keeps its output in its log,
# printed whole when it ends.
lanes=$((jobs >= 8 ? jobs / 4 : 1))
lane_jobs=$(((jobs + lanes - 1) / lanes))
# The Debian releases this tree builds on. CI runs every configuration on the
# machine's own and the normal one in a root of another: the newest of the
# others.
releases=(bookworm trixie)
export DEBIAN_FRONTEND=noninteractive
# shellcheck source=tools/debian-packages.sh
. "$root/tools/debian-packages.sh"
# Only the sanitizer build reads these.
export LSAN_OPTIONS="suppressions=$root/tools/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# Each package as tools/debian-packages.sh names it: "NEW|OLD" for a package
# a release renamed, {gcc} for the major version of its default g++.
# The build tools, the library and its tests; the virtual printer (cairo,
# zint, the barcode readers, its fonts; libevent for its live view, which
# is tested in headless Chromium through selenium); the Python package's tests
# (pytest, and a venv that pip installs the package into with Debian's
# setuptools and wheel); the reference (doxygen; a test renders its man pages
# with groff) and the Debian packages, their lint and the clean root they are
# installed on, which debootstrap makes, as it makes the other release's root.
# The i386 -dev package of libieee1284 conflicts with the amd64 one that
# provides the header, so only its runtime is installed.
native_packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev libieee1284-3-dev
                 libcairo2-dev libpng-dev libzint-dev zbar-tools zxing-cpp-tools fonts-dejavu-core
                 fonts-dejavu-extra libevent-dev libcpp-httplib-dev chromium chromium-driver python3-selenium
                 python3-pytest python3-setuptools python3-wheel python3-venv
                 doxygen groff-base man-db dpkg-dev debhelper dh-python python3 lintian debootstrap
                 fpc default-jdk-headless libjna-java)
native_packages+=(cups cups-client cups-bsd cups-ipp-utils libcups2-dev)  # the CUPS driver and its tests
i386_packages=(g++-multilib libgtest-dev:i386 libgmock-dev:i386 "libieee1284-3t64:i386|libieee1284-3:i386")
# The kernel tests' emulator, and the udevd the amd64 guest runs; the guests'
# kernel and busybox are fetched by the tests themselves with apt-get download.
kernel_packages=(qemu-system-x86 udev)
# arm64 and armhf: clang compiles for them (Debian's gcc cross compilers
# cannot be installed beside g++-multilib) against each architecture's own
# libraries, their binutils read the shared object, qemu-user runs the tests.
arm_packages=(clang qemu-user binutils-aarch64-linux-gnu binutils-arm-linux-gnueabihf)
for arch in arm64 armhf; do
    arm_packages+=("libc6-dev:$arch" "libstdc++-{gcc}-dev:$arch" "libgtest-dev:$arch" "libgmock-dev:$arch"
                   "libieee1284-3t64:$arch|libieee1284-3:$arch")
done
# What the configurations run, for a machine without dpkg.
commands=(cmake make c++ pkg-config)

stop() {
    echo "run-all-tests: $*" >&2
    exit 1
}

# Installs what is missing of the packages named (nothing but the commands
# are checked on a machine without dpkg).
install_missing() {
    if ! command -v dpkg-query >/dev/null; then
        local missing=() command
        for command in "${commands[@]}"; do command -v "$command" >/dev/null || missing+=("$command"); done
        ((${#missing[@]} == 0)) || stop "not a Debian system and these commands are missing: ${missing[*]}"
        echo "not a Debian system: the build dependencies are not checked, only the commands"
        return
    fi
    debian_install_missing "$@" || stop "nothing was built"
}

passed=()
failed=()
not_run=()     # "configuration count", for the summary
not_run_total=0

# The tests of a ctest run that did not run, and why (the first line a
# skipping GoogleTest printed, with how many tests gave it). Returns 1 when
# one did not run and CI=true.
check_not_run() {
    local name=$1 output=$2 junit=$3 count
    count=$(awk '/^The following tests did not run:/ { on = 1; next } on && /^\t/ { n++ } on && !/^\t/ { on = 0 }
                 END { print n + 0 }' "$output")
    # For record(), which may run in another process (a lane).
    echo "$count" >"$root/build-ci/$name.not-run"
    ((count == 0)) && return 0
    local reasons
    reasons=$(awk '/: Skipped$/ { if ((getline line) > 0) print line }' "$junit" |
        sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g' | sort | uniq -c |
        sed -E 's/^ *([0-9]+) /    \1 skipped: /')
    [[ -n $reasons ]] && printf '%s\n' "$reasons"
    if [[ ${CI:-} == true ]]; then
        echo "$name: $count tests did not run; under CI=true a test that cannot run fails the run (see above why)"
        return 1
    fi
    echo "$name: $count tests did not run (see above why)"
}

# pytest's summary line of each Python test that ctest ran, which ctest shows
# only for a failure.
pytest_summaries() {
    local log=$1/Testing/Temporary/LastTest.log
    [[ -f $log ]] || return 0
    awk '/^[0-9]+\/[0-9]+ Test: (python|bindings)\./ { name = $3 }
         name != "" && /^=+ .*( passed| failed| error| skipped).* =+$/ { print "pytest " name ": " $0; name = "" }' "$log"
}

# configuration name, build folder, then the tests it runs (ctest options).
# A configuration that finds no test fails, and a test that hangs is stopped
# after --timeout seconds instead of holding up the whole run.
run_tests() {
    local name=$1 dir=$2 ok=true
    shift 2
    rm -f "$root/build-ci/$name.not-run"
    ctest --test-dir "$dir" -j"$lane_jobs" --output-on-failure --no-tests=error --timeout 300 "$@" \
        --output-junit "$dir/ctest-junit-$name.xml" </dev/null | tee "$dir/ctest-output-$name.txt" || ok=false
    # Counted even when a test failed.
    check_not_run "$name" "$dir/ctest-output-$name.txt" "$dir/ctest-junit-$name.xml" || ok=false
    pytest_summaries "$dir"
    $ok
}

# configuration name, the tests it runs (ctest options, "" for all), then
# cmake options.
run_configuration() {
    local name=$1 dir=$root/build-ci/$1 started=$SECONDS selection
    read -ra selection <<<"$2"
    shift 2
    echo
    echo "==== $name"
    if cmake -S "$root" -B "$dir" -DQUENDA_WERROR=ON "$@" && cmake --build "$dir" -j"$lane_jobs" &&
        run_tests "$name" "$dir" "${selection[@]}"; then
        echo "==== $name: passed in $((SECONDS - started)) s"
        return 0
    fi
    echo "==== $name: FAILED after $((SECONDS - started)) s"
    return 1
}

declare -A lane_of=()   # pid of a configuration running in a lane -> its name

# Records how a configuration ended (name, its status), with the count of its
# tests that did not run (left in its build directory by check_not_run).
record() {
    local count=0 file=$root/build-ci/$1.not-run
    [[ -f $file ]] && count=$(<"$file")
    if ((count)); then
        not_run+=("$1 $count")
        not_run_total=$((not_run_total + count))
    fi
    case $2 in
        0) passed+=("$1") ;;
        77) skipped+=("$1") ;;
        *) failed+=("$1") ;;
    esac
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

# Runs COMMAND... for the configuration NAME, in a lane of its own when there
# are several, and records how it ended (status 77: not run).
start_lane() {
    local name=$1
    shift
    if ((lanes == 1)); then
        "$@"
        record "$name" $?
        return
    fi
    while ((${#lane_of[@]} >= lanes)); do finish_one; done
    mkdir -p "$root/build-ci"
    echo "---- $name started"
    "$@" >"$root/build-ci/$name.log" 2>&1 </dev/null &
    lane_of[$!]=$name
}

start_configuration() { start_lane "$1" run_configuration "$@"; }

# The normal configuration on another Debian release, in a root of it that
# debootstrap makes once (/var/tmp/quenda-RELEASE-ci) and that keeps what is
# installed in it from run to run; the tree is bound into it, the build goes
# to build-ci/RELEASE. Where no root can be made it is not run, and under
# CI=true that fails the run, saying why.
run_other_release() {
    local release=$1 dir=/var/tmp/quenda-$1-ci started=$SECONDS why status
    echo
    echo "==== $release root: the normal configuration on Debian $release"
    if [[ $(id -u) -ne 0 ]]; then
        why="making and entering a Debian root needs root"
    elif why=$(bash "$root/tools/debian-root.sh" make "$release" "$dir" 2>&1); then
        [[ -n $why ]] && echo "$why"
        why=
    else
        why=${why##*$'\n'}
    fi
    if [[ -n $why ]]; then
        if [[ ${CI:-} == true ]]; then
            echo "==== $release root: FAILED, none can be made: $why (under CI=true a configuration that cannot run fails)"
            return 1
        fi
        echo "==== $release root: not run, none can be made: $why"
        return 77
    fi
    bash "$root/tools/debian-root.sh" run "$dir" --bind "$root" --env "CI=${CI:-}" -- \
        bash "$root/tools/run-all-tests.sh" --normal-only "$release" --jobs "$lane_jobs"
    status=$?
    echo "==== $release root: $( ((status == 0)) && echo passed in || echo FAILED after) $((SECONDS - started)) s," \
        "making the root and installing in it included"
    return "$status"
}

# The newest release of the list that is not this machine's.
other_release() {
    local here index
    here=$(bash "$root/tools/debian-root.sh" codename 2>/dev/null)
    for ((index = ${#releases[@]} - 1; index >= 0; index--)); do
        [[ ${releases[index]} != "$here" ]] && { echo "${releases[index]}"; return; }
    done
}

# The Debian packages, built from the tree, linted, and installed on a clean
# root where the sample receipt must print as it does from the normal build.
run_packages() {
    echo
    echo "==== packages"
    local start=$SECONDS
    if [[ $(id -u) -ne 0 ]] || ! command -v dpkg-buildpackage >/dev/null; then
        echo "packages: needs root on Debian; not run"
        # Under CI a step that cannot run fails the run, as a test does.
        if [[ ${CI:-} == true ]]; then failed+=(packages); else skipped+=(packages); fi
        return
    fi
    if bash "$root/tools/check-debian-packages.sh" "$root/build-ci/normal" </dev/null; then
        echo "packages: passed in $((SECONDS - start)) s"
        passed+=(packages)
        return
    fi
    failed+=(packages)
}

skipped=()
if [[ -n $only_normal ]]; then
    install_missing "${native_packages[@]}"
    run_configuration "$only_normal" "-LE kernel" -DQUENDA_BUILD_DOCS=ON
    exit
fi
install_missing "${native_packages[@]}" "${i386_packages[@]}" "${kernel_packages[@]}" "${arm_packages[@]}"
start_configuration normal "-LE kernel" -DQUENDA_KERNEL_TESTS=ON -DQUENDA_KERNEL_I386_BUILD="$root/build-ci/i386" \
    -DQUENDA_BUILD_DOCS=ON
# The reference is written once, by the normal configuration.
start_configuration sanitizers "" -DQUENDA_SANITIZE=ON -DQUENDA_BUILD_DOCS=OFF
start_configuration i386 "" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i386-linux.cmake" -DQUENDA_BUILD_VIRTUAL_PRINTER=OFF \
    -DQUENDA_BUILD_DOCS=OFF

# arm64 and armhf, every test under qemu-user. The tests that start programs
# of the target themselves (the console's, the installed consumer's) hand them
# to qemu through a binfmt_misc of their own user namespace
# (tools/private-binfmt.sh), never the machine's. A kernel that cannot do that
# (before Linux 6.7) leaves the two untested: said so, and a failure under
# CI=true.
arm_not_run=
if arm_unavailable=$(bash "$root/tools/private-binfmt.sh" check); then
    for arm in arm64:aarch64-linux-gnu armhf:arm-linux-gnueabihf; do
        start_configuration "${arm%%:*}" "" \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/${arm#*:}.cmake" -DQUENDA_BUILD_VIRTUAL_PRINTER=OFF
    done
else
    arm_not_run="arm64, armhf: $arm_unavailable"
    echo
    echo "==== not run: $arm_not_run"
    [[ ${CI:-} == true ]] && failed+=("arm64 armhf (not run: $arm_unavailable)")
fi

other=$(other_release)
start_lane "$other" run_other_release "$other"

while ((${#lane_of[@]})); do finish_one; done

# The kernel tests run from the normal build, once the i386 build exists too:
# two guests booted under QEMU, their scenarios checked on this side.
if [[ " ${passed[*]} " == *" normal "* && " ${passed[*]} " == *" i386 "* ]]; then
    started=$SECONDS
    echo
    echo "==== kernel"
    run_tests kernel "$root/build-ci/normal" -L kernel
    status=$?
    echo "==== kernel: $( ((status == 0)) && echo passed in || echo FAILED after) $((SECONDS - started)) s"
    record kernel "$status"
else
    echo
    echo "==== kernel: not run, the normal or the i386 build failed"
    failed+=(kernel)
fi
if [[ " ${passed[*]} " == *" normal "* ]]; then
    run_packages
else
    echo
    echo "==== packages: not run, the normal build failed"
    failed+=(packages)
fi
echo
[[ -n $arm_not_run ]] && echo "not run: $arm_not_run"
if ((not_run_total)); then
    summary=$(printf '%s, ' "${not_run[@]}")
    echo "$not_run_total tests did not run (skipped): ${summary%, }"
fi
if ((${#failed[@]})); then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all configurations built and passed: ${passed[*]}${skipped[*]:+ (not run: ${skipped[*]})}"
