#!/usr/bin/env bash
# Minimal Debian roots, made with debootstrap, and commands run in them in a
# private mount namespace: the packages' clean root (tools/check-debian-packages.sh)
# and the other release's build (tools/run-all-tests.sh).
#
#   bash tools/debian-root.sh codename
#       prints this machine's release (bookworm, trixie, ...)
#   bash tools/debian-root.sh make SUITE DIR
#       makes DIR a minimal root of SUITE unless it is one already, with this
#       machine's apt sources, the suite's name put in for its own
#   bash tools/debian-root.sh run DIR [--overlay] [--bind PATH]... [--env NAME=VALUE]... -- COMMAND...
#       runs COMMAND as root in DIR: with --overlay on a throw-away copy
#       (what it writes goes with the namespace), else in DIR itself. Each
#       PATH is bound at the same path. Its own /dev has a pseudo-terminal
#       instance and an empty /dev/ttyS0, which must stay empty: nothing of
#       the machine's console is in reach.
#
# Needs root. Exit status: that of COMMAND, 3 when it wrote to /dev/ttyS0.
set -euo pipefail

codename() {
    (. /etc/os-release && echo "${VERSION_CODENAME:-}")
}

make_root() {
    local suite=$1 dir=$2 mirror here
    [[ -x $dir/usr/bin/apt-get ]] && return 0
    command -v debootstrap >/dev/null || { echo "debootstrap is not installed" >&2; return 1; }
    here=$(codename)
    [[ -n $here ]] || { echo "this machine's /etc/os-release names no Debian release" >&2; return 1; }
    mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    [[ -n $mirror ]] || mirror=$(awk '$1=="deb"{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
    [[ -n $mirror ]] || { echo "no Debian mirror in this machine's apt sources" >&2; return 1; }
    echo "making a minimal $suite root in $dir (once; a few minutes)"
    # Never remove through a mount a failed debootstrap may have left.
    if grep -q " $dir.tmp/" /proc/mounts; then
        echo "$dir.tmp has mounts left in it" >&2
        return 1
    fi
    rm -rf "$dir.tmp"
    mkdir -p "$(dirname "$dir")"
    if ! debootstrap --variant=minbase "$suite" "$dir.tmp" "$mirror" >"$dir.log" 2>&1; then
        echo "debootstrap $suite from $mirror failed: $(tail -1 "$dir.log")" >&2
        grep -q " $dir.tmp/" /proc/mounts || rm -rf "$dir.tmp"
        return 1
    fi
    rm -f "$dir.tmp/etc/apt/sources.list" "$dir.tmp/etc/apt/sources.list.d/"*
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        sed -E "s/\\b$here\\b/$suite/g" /etc/apt/sources.list.d/debian.sources >"$dir.tmp/etc/apt/sources.list.d/debian.sources"
    else
        sed -E "s/\\b$here\\b/$suite/g" /etc/apt/sources.list >"$dir.tmp/etc/apt/sources.list"
    fi
    mv "$dir.tmp" "$dir"
}

run_in_root() {
    local dir=$1 overlay=false binds=() environment=()
    shift
    while (($#)); do
        case $1 in
            --overlay) overlay=true ;;
            --bind) binds+=("$2"); shift ;;
            --env) environment+=("$2"); shift ;;
            --) shift; break ;;
            *) echo "debian-root: unknown option $1" >&2; return 2 ;;
        esac
        shift
    done
    (($#)) || { echo "debian-root: no command" >&2; return 2; }
    [[ -x $dir/usr/bin/apt-get ]] || { echo "debian-root: $dir is no Debian root" >&2; return 2; }
    local scratch status=0
    scratch=$(mktemp -d /tmp/quenda-root.XXXXXX)
    unshare --mount --propagation private /bin/bash -euo pipefail -c '
        dir=$1 overlay=$2 scratch=$3 nbinds=$4 nenv=$5
        shift 5
        binds=("${@:1:nbinds}"); shift "$nbinds"
        environment=("${@:1:nenv}"); shift "$nenv"
        # Everything made for the run lives on a tmpfs of the namespace: it
        # goes with it, and nothing is ever removed file by file through mounts.
        mount -t tmpfs tmpfs "$scratch"
        R=$scratch/root
        mkdir -p "$R"
        if $overlay; then
            mkdir -p "$scratch/upper" "$scratch/work"
            mount -t overlay overlay -o "lowerdir=$dir,upperdir=$scratch/upper,workdir=$scratch/work" "$R" 2>/dev/null ||
                { cp -a "$dir/." "$R/" && mount --bind "$R" "$R"; }
        else
            mount --bind "$dir" "$R"
        fi
        mount -t proc proc "$R/proc"
        mount -t sysfs sysfs "$R/sys"
        mount -t tmpfs -o mode=755,nosuid dev "$R/dev"
        D=$R/dev
        mknod -m 666 $D/null c 1 3; mknod -m 666 $D/zero c 1 5; mknod -m 666 $D/full c 1 7
        mknod -m 666 $D/random c 1 8; mknod -m 666 $D/urandom c 1 9; mknod -m 666 $D/tty c 5 0
        ln -s /proc/self/fd $D/fd; ln -s /proc/self/fd/0 $D/stdin
        ln -s /proc/self/fd/1 $D/stdout; ln -s /proc/self/fd/2 $D/stderr
        mkdir $D/pts $D/shm
        mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts $D/pts
        ln -s pts/ptmx $D/ptmx
        mount -t tmpfs -o mode=1777,nosuid,nodev shm $D/shm
        : >$D/ttyS0; chmod 600 $D/ttyS0
        mount -t tmpfs -o mode=1777 tmp "$R/tmp"
        cp /etc/resolv.conf "$R/etc/resolv.conf" 2>/dev/null || true
        for path in "${binds[@]}"; do
            mkdir -p "$R$path"
            mount --bind "$path" "$R$path"
        done
        # pivot_root, not chroot: a chrooted process may not make the user
        # namespaces that some tests make.
        cd "$R"
        mkdir -p tmp/.oldroot
        pivot_root . tmp/.oldroot
        umount -l /tmp/.oldroot
        rmdir /tmp/.oldroot
        cd /
        set +e
        /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root USER=root \
            LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "${environment[@]}" "$@" </dev/null
        status=$?
        if [ -s /dev/ttyS0 ]; then echo "debian-root: something wrote to the root'"'"'s /dev/ttyS0" >&2; status=3; fi
        exit $status
    ' _ "$dir" "$overlay" "$scratch" "${#binds[@]}" "${#environment[@]}" "${binds[@]}" "${environment[@]}" "$@" ||
        status=$?
    rmdir "$scratch"
    return "$status"
}

case ${1-} in
    codename) codename ;;
    make) (($# == 3)) || { sed -n '2,17p' "$0" >&2; exit 2; }; make_root "$2" "$3" ;;
    run) shift; run_in_root "$@" ;;
    *) sed -n '2,17p' "$0" >&2; exit 2 ;;
esac
