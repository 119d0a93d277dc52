#!/usr/bin/env bash
# Runs a command in a new user and mount namespace whose own binfmt_misc
# (Linux 6.7 and later) hands ARM programs to qemu-user, so that a test can
# start a program built for arm64 or armhf as if the machine were one. The
# registration lives and dies with the namespace: the machine's own
# binfmt_misc is never touched. Works as root and, where unprivileged user
# namespaces are allowed, as any user (who is root inside).
#
#   bash tools/private-binfmt.sh check          exit 0 when the kernel can do it, else say why
#   bash tools/private-binfmt.sh run COMMAND... run COMMAND with the registrations
#
# The ARM toolchain files run the tests that start programs of the target
# through `run`; the other tests stay outside, where root keeps what a user
# namespace would take from it.
set -euo pipefail

# name, qemu-user program, ELF magic and mask (header through e_machine):
# 64-bit aarch64 and 32-bit arm, little-endian, executables and shared objects.
registrations=(
    'aarch64 qemu-aarch64 \x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00 \xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    'arm qemu-arm \x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x28\x00 \xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
)

# Inside the new namespaces: mount this namespace's binfmt_misc, register
# every emulator that is installed, then become COMMAND.
if [[ ${1-} == --inside ]]; then
    shift
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    for entry in "${registrations[@]}"; do
        read -r name program magic mask <<<"$entry"
        interpreter=$(command -v "$program") || continue
        printf ':quenda-%s:M::%s:%s:%s:\n' "$name" "$magic" "$mask" "$interpreter" \
            >/proc/sys/fs/binfmt_misc/register
    done
    exec "$@"
fi

namespaces=(unshare --user --map-root-user --mount --propagation private)

# Why a binfmt_misc of a user namespace's own cannot be had here; nothing
# (and status 0) when it can.
unavailable() {
    local error
    if ! error=$("${namespaces[@]}" true 2>&1); then
        echo "no new user namespace can be made here (${error:-unshare failed}; disabled by the kernel's settings or a container?)"
        return 1
    fi
    if [[ ! -d /proc/sys/fs/binfmt_misc ]]; then
        echo "this kernel ($(uname -r)) has no binfmt_misc"
        return 1
    fi
    if ! error=$("${namespaces[@]}" mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>&1); then
        echo "this kernel ($(uname -r)) cannot give a user namespace a binfmt_misc of its own, Linux 6.7 and later can (${error:-mount failed})"
        return 1
    fi
}

case ${1-} in
check)
    unavailable
    ;;
run)
    shift
    # Where it cannot be had, COMMAND still runs (listing a program's tests
    # needs no registration); a program of the target it starts then fails
    # with "Exec format error", after this line saying why.
    if ! why=$(unavailable); then
        echo "private-binfmt: $why; running without a registration: $*" >&2
        exec "$@"
    fi
    exec "${namespaces[@]}" bash "${BASH_SOURCE[0]}" --inside "$@"
    ;;
*)
    echo "usage: $0 check | run COMMAND..." >&2
    exit 2
    ;;
esac
