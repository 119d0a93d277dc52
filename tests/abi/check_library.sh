#!/usr/bin/env bash
# Checks on the built libquenda.so that a program linking it relies on.
#
#   check_library.sh exports LIB LIST HEADER NM   exported names == LIST, all declared in HEADER
#   check_library.sh soname  LIB SONAME READELF   the soname is SONAME
#   check_library.sh needs   LIB NEEDED NM READELF  NEEDED is a shared dependency, not linked in
#   check_library.sh needs-only LIB READELF NEEDED...  the shared dependencies are exactly NEEDED...
set -euo pipefail

what=$1
lib=$2

case $what in
exports)
    list=$3 header=$4 nm=$5
    # What the linker and the sanitizers add on their own is not ours.
    actual=$("$nm" -D --defined-only "$lib" | awk '{print $NF}' |
        grep -Ev '^(_init|_fini|__bss_start|_edata|_end|__bss_start__|_bss_end__|__end__|__odr_asan[._].*|__asan_.*|__ubsan_.*|__start___sancov_.*|__stop___sancov_.*)$' |
        sort -u)
    expected=$(grep -Ev '^[[:space:]]*(#|$)' "$list" | sort -u)
    status=0
    extra=$(comm -23 <(echo "$actual") <(echo "$expected"))
    missing=$(comm -13 <(echo "$actual") <(echo "$expected"))
    if [[ -n $extra ]]; then
        echo "exported but not in $(basename "$list"):"; echo "$extra" | sed 's/^/  + /'; status=1
    fi
    if [[ -n $missing ]]; then
        echo "in $(basename "$list") but not exported:"; echo "$missing" | sed 's/^/  - /'; status=1
    fi
    while read -r name; do
        if ! grep -Eq "QUENDA_API[^;]*[ *]${name}[[:space:]]*[(;]" "$header"; then
            echo "listed but not declared in the public header: $name"; status=1
        fi
    done <<<"$expected"
    [[ $status -eq 0 ]] && echo "libquenda exports exactly the $(echo "$expected" | wc -l) listed names"
    exit $status
    ;;
soname)
    soname=$3 readelf=$4
    actual=$("$readelf" -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\].*/\1/p')
    if [[ $actual != "$soname" ]]; then
        echo "soname is '$actual', expected '$soname'"; exit 1
    fi
    echo "soname $actual"
    ;;
needs)
    needed=$3 nm=$4 readelf=$5
    if ! "$readelf" -d "$lib" | grep -q "(NEEDED).*\[$needed\]"; then
        echo "$needed is not a NEEDED dependency:"; "$readelf" -d "$lib" | grep NEEDED; exit 1
    fi
    # Linked dynamically: its functions stay undefined in our object.
    if ! "$nm" -D --undefined-only "$lib" | grep -qw ieee1284_find_ports; then
        echo "ieee1284_find_ports is not taken from $needed (linked in statically?)"; exit 1
    fi
    if "$nm" -D --defined-only "$lib" | grep -q ' ieee1284_'; then
        echo "libieee1284 code is defined inside the library"; exit 1
    fi
    echo "$needed is a shared dependency"
    ;;
needs-only)
    readelf=$3
    shift 3
    actual=$("$readelf" -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p' | sort)
    expected=$(printf '%s\n' "$@" | sort)
    if [[ $actual != "$expected" ]]; then
        echo "needs:"; echo "$actual" | sed 's/^/  /'
        echo "expected exactly:"; echo "$expected" | sed 's/^/  /'
        exit 1
    fi
    echo "needs exactly: $(echo $actual)"
    ;;
*)
    echo "unknown check: $what" >&2; exit 2
    ;;
esac
