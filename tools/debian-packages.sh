# shellcheck shell=sh
# Installing what a script needs from the Debian release it runs on. Sourced
# (POSIX sh) by tools/run-all-tests.sh and tools/try-console.sh.
#
# A script lists what it needs as package specifications, and the release
# decides which package each one is:
#   NAME[:ARCH]             that package (of that architecture)
#   NAME[:ARCH]|NAME[:ARCH] the first of these the release has: a package
#                           renamed in some release is written with its new
#                           name first, e.g. libieee1284-3t64:armhf|libieee1284-3:armhf
#                           (the 64-bit time_t renames of Debian 13)
#   {gcc} within a NAME     the major version of the release's default g++,
#                           e.g. libstdc++-{gcc}-dev:arm64
#
#   debian_install_missing SPEC...   installs what is not installed yet;
#                                    returns 1 (having said why) when it cannot

# The major version of the release's default g++: that of the g++ package
# installed, else of the one apt offers.
debian_gcc_major() {
    { dpkg-query -W -f='${Depends}\n' g++ 2>/dev/null; apt-cache depends g++ 2>/dev/null; } |
        grep -o 'g++-[0-9][0-9]*' | head -n 1 | cut -c 5-
}

# A specification with {gcc} put in.
debian_expand() {
    case $1 in
        *'{gcc}'*) printf '%s\n' "$1" | sed "s/{gcc}/$(debian_gcc_major)/g" ;;
        *) printf '%s\n' "$1" ;;
    esac
}

# Whether NAME[:ARCH] is installed (one of architecture all counts for any).
debian_installed() {
    case $1 in
        *:*) set -- "${1%%:*}" "${1#*:}" ;;
        *) set -- "$1" "$(dpkg --print-architecture)" ;;
    esac
    dpkg-query -W -f='${db:Status-Abbrev} ${Architecture}\n' "$1" 2>/dev/null |
        awk -v want="$2" '$1 == "ii" && ($2 == want || $2 == "all") { found = 1 } END { exit !found }'
}

# Whether one of the specification's packages is installed.
debian_satisfied() {
    for debian_name in $(debian_expand "$1" | tr '|' ' '); do
        debian_installed "$debian_name" && return 0
    done
    return 1
}

# The package of a specification that apt installs here: the first
# alternative with a candidate version (a name only provided by another
# package, or unknown, has none). Nothing, and status 1, when there is none.
debian_choose() {
    debian_spec=$(debian_expand "$1")
    case $debian_spec in
        *'|'*) ;;
        *) printf '%s\n' "$debian_spec"; return 0 ;;
    esac
    for debian_name in $(printf '%s\n' "$debian_spec" | tr '|' ' '); do
        if apt-cache policy "$debian_name" 2>/dev/null |
            awk '$1 == "Candidate:" && $2 != "(none)" { found = 1 } END { exit !found }'; then
            printf '%s\n' "$debian_name"
            return 0
        fi
    done
    return 1
}

debian_install_missing() {
    debian_missing=
    for debian_spec in "$@"; do
        debian_satisfied "$debian_spec" || debian_missing="$debian_missing $debian_spec"
    done
    if [ -z "$debian_missing" ]; then
        echo "all the packages needed are installed"
        return 0
    fi
    debian_as_root=
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "missing:$debian_missing; neither root nor sudo is at hand to install them" >&2
            return 1
        fi
        debian_as_root=sudo
    fi
    echo "installing:$debian_missing"
    for debian_arch in $(printf '%s\n' $debian_missing | tr '|' '\n' | sed -n 's/.*:\(.*\)/\1/p' | sort -u); do
        [ "$debian_arch" = "$(dpkg --print-architecture)" ] && continue
        $debian_as_root dpkg --print-foreign-architectures | grep -qx "$debian_arch" ||
            $debian_as_root dpkg --add-architecture "$debian_arch" || {
            echo "cannot add the $debian_arch architecture" >&2
            return 1
        }
    done
    # A freshly booted machine may still be running its own package updates:
    # wait for the package database instead of failing on its lock, and try
    # the index update again when it fails (a lock held, a mirror not answering).
    for debian_try in 1 2 3; do
        $debian_as_root apt-get -o DPkg::Lock::Timeout=600 update </dev/null && break
        if [ "$debian_try" -eq 3 ]; then
            echo "apt-get update failed three times" >&2
            return 1
        fi
        sleep 30
    done
    debian_chosen=
    for debian_spec in $debian_missing; do
        debian_name=$(debian_choose "$debian_spec") || {
            echo "this release ($(. /etc/os-release && echo "$PRETTY_NAME")) has no package $debian_spec" >&2
            return 1
        }
        debian_chosen="$debian_chosen $debian_name"
    done
    [ "$debian_chosen" = "$debian_missing" ] || echo "chosen for this release:$debian_chosen"
    # shellcheck disable=SC2086 # one word per package
    $debian_as_root apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $debian_chosen </dev/null || {
        echo "apt-get install failed" >&2
        return 1
    }
}
