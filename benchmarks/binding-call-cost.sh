#!/usr/bin/env bash
# What a call into libquenda.so.1 costs from C, from the Pascal unit and from
# the Java binding (JNA), side by side: nanoseconds per call for a call that
# does nothing (a reserved operation) and for one handing over a text (with no
# port open, so no I/O), and each binding's ratio to C. A benchmark, run by
# hand on a quiet machine, never as a test:
#
#   bash benchmarks/binding-call-cost.sh BUILD     # BUILD: a built tree (Release for figures)
set -euo pipefail
build=$(cd "$1" && pwd)
jna=${JNA_JAR:-/usr/share/java/jna.jar}

c=$("$build/benchmarks/quenda_binding_call_bench" --benchmark_format=csv --benchmark_min_time=0.5 2>/dev/null |
    awk -F, '$1 ~ /^"?(NoOpCall|TextCall)/ { gsub(/"/, "", $1); print $1, $4 }')
pascal=$("$build/benchmarks/call_cost")
java=$(java -Djna.library.path="$build/linuxdrv" \
    -cp "$build/benchmarks/call-cost-java.jar:$build/java/quenda.jar:$jna" CallCost)

printf '%-10s %10s %10s %10s %8s %8s\n' "call" "C ns" "Pascal ns" "Java ns" "Pascal/C" "Java/C"
for name in NoOpCall TextCall; do
    of() { awk -v n="$name" '$1 == n { print $2 }' <<<"$1"; }
    awk -v n="$name" -v c="$(of "$c")" -v p="$(of "$pascal")" -v j="$(of "$java")" \
        'BEGIN { printf "%-10s %10.2f %10.2f %10.2f %8.1f %8.1f\n", n, c, p, j, p / c, j / c }'
done
