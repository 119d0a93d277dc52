#!/usr/bin/env bash
# Installs what is missing, then builds and tests every configuration that CI
# runs: the normal build with warnings as errors, the same under ASan+UBSan,
# the 32-bit (i386) build, and the kernel tests: the normal and the i386
# library in QEMU guests on the kernel's own serial and parallel drivers
# (ctest label kernel, registered in the normal build). Runs unattended (no
# standard input needed).
# Installing takes root: as another user it goes through sudo when there is
# one, and otherwise stops after listing what is missing. It adds the i386
# architecture to the machine's package system.
#
# A test that cannot run here (no private mount namespace, a missing tool) is
# reported as skipped and counted in the summary; with CI=true a skipped test
# fails its configuration, so that CI never passes on tests it did not run.
#
#   bash tools/run-all-tests.sh
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
export DEBIAN_FRONTEND=noninteractive
# Only the sanitizer build reads these.
export LSAN_OPTIONS="suppressions=$root/tools/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# The build tools, the library and its tests; the virtual printer (cairo,
# zint, the barcode readers, a font; cpp-httplib for its live view, which is
# tested in headless Chromium through selenium); the Python package's tests
# (pytest, and a venv that pip installs the package into with Debian's
# setuptools and wheel). The i386 -dev package of libieee1284 conflicts with
# the amd64 one that provides the header, so only its runtime is installed.
native_packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev libieee1284-3-dev
                 libcairo2-dev libpng-dev libzint-dev zbar-tools zxing-cpp-tools fonts-dejavu-core
                 libcpp-httplib-dev chromium chromium-driver python3-selenium
                 python3-pytest python3-setuptools python3-wheel python3-venv)
i386_packages=(g++-multilib libgtest-dev:i386 libgmock-dev:i386 libieee1284-3:i386)
# The kernel tests' emulator; the guests' kernel and busybox are fetched by
# the tests themselves with apt-get download.
kernel_packages=(qemu-system-x86)
# What the configurations run, for a machine without dpkg.
commands=(cmake make c++ pkg-config)

installed() {
    local package=$1 name=${1%%:*} arch
    if [[ $package == *:* ]]; then arch=${package#*:}; else arch=$(dpkg --print-architecture); fi
    dpkg-query -W -f='${db:Status-Abbrev} ${Architecture}\n' "$name" 2>/dev/null |
        awk -v want="$arch" '$1 == "ii" && ($2 == want || $2 == "all") { found = 1 } END { exit !found }'
}

stop() {
    echo "run-all-tests: $*" >&2
    exit 1
}

install_missing() {
    if ! command -v dpkg-query >/dev/null; then
        local missing=() command
        for command in "${commands[@]}"; do command -v "$command" >/dev/null || missing+=("$command"); done
        ((${#missing[@]} == 0)) || stop "not a Debian system and these commands are missing: ${missing[*]}"
        echo "not a Debian system: the build dependencies are not checked, only the commands"
        return
    fi
    local missing=() package
    for package in "${native_packages[@]}" "${i386_packages[@]}" "${kernel_packages[@]}"; do
        installed "$package" || missing+=("$package")
    done
    ((${#missing[@]} == 0)) && { echo "all build dependencies are installed"; return; }
    local as_root=()
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null ||
            stop "missing: ${missing[*]}; neither root nor sudo is at hand to install them, so nothing was built"
        as_root=(sudo)
    fi
    echo "installing: ${missing[*]}"
    "${as_root[@]}" dpkg --print-foreign-architectures | grep -qx i386 ||
        "${as_root[@]}" dpkg --add-architecture i386 || stop "cannot add the i386 architecture"
    # A freshly booted machine may still be running its own package updates:
    # wait for the package database instead of failing on its lock, and try
    # the index update again when it fails (a lock held, a mirror not answering).
    local apt=("${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600) try
    for try in 1 2 3; do
        "${apt[@]}" update </dev/null && break
        ((try == 3)) && stop "apt-get update failed three times"
        sleep 30
    done
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null || stop "apt-get install failed"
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
    ((count == 0)) && return 0
    not_run+=("$name $count")
    not_run_total=$((not_run_total + count))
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
    awk '/^[0-9]+\/[0-9]+ Test: python\./ { name = $3 }
         name != "" && /^=+ .*( passed| failed| error| skipped).* =+$/ { print "pytest " name ": " $0; name = "" }' "$log"
}

# configuration name, build folder, then the tests it runs (ctest options).
# A configuration that finds no test fails, and a test that hangs is stopped
# after --timeout seconds instead of holding up the whole run.
run_tests() {
    local name=$1 dir=$2 ok=true
    shift 2
    ctest --test-dir "$dir" -j"$jobs" --output-on-failure --no-tests=error --timeout 300 "$@" \
        --output-junit "$dir/ctest-junit-$name.xml" </dev/null | tee "$dir/ctest-output-$name.txt" || ok=false
    # Counted even when a test failed.
    check_not_run "$name" "$dir/ctest-output-$name.txt" "$dir/ctest-junit-$name.xml" || ok=false
    pytest_summaries "$dir"
    $ok
}

# configuration name, the tests it runs (ctest options, "" for all), then
# cmake options.
run_configuration() {
    local name=$1 dir=$root/build-ci/$1 selection
    read -ra selection <<<"$2"
    shift 2
    echo
    echo "==== $name"
    if cmake -S "$root" -B "$dir" -DQUENDA_WERROR=ON "$@" && cmake --build "$dir" -j"$jobs" &&
        run_tests "$name" "$dir" "${selection[@]}"; then
        passed+=("$name")
        return
    fi
    failed+=("$name")
}

# The kernel tests run from the normal build, once the i386 build exists too.
run_kernel_configuration() {
    local started=$SECONDS
    echo
    echo "==== kernel"
    if run_tests kernel "$root/build-ci/normal" -L kernel; then passed+=(kernel); else failed+=(kernel); fi
    echo "kernel configuration: $((SECONDS - started)) s"
}

install_missing
run_configuration normal "-LE kernel" -DQUENDA_KERNEL_TESTS=ON -DQUENDA_KERNEL_I386_BUILD="$root/build-ci/i386"
run_configuration sanitizers "" -DQUENDA_SANITIZE=ON
run_configuration i386 "" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i386-linux.cmake" -DQUENDA_BUILD_VIRTUAL_PRINTER=OFF
run_kernel_configuration

echo
if ((not_run_total)); then
    summary=$(printf '%s, ' "${not_run[@]}")
    echo "$not_run_total tests did not run (skipped): ${summary%, }"
fi
if ((${#failed[@]})); then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all configurations built and passed: ${passed[*]}"
