#!/usr/bin/env bash
# The time from `lp` to the last byte of the sample receipt on the line,
# through a queue of a private cupsd, against the program printing it
# directly; the median of RUNS each. The last byte is the receipt's cut, seen
# when the virtual printer writes the page out.
#
#   bash benchmarks/cups_latency.sh BUILD [RUNS]     (as root)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd) runs=${2:-10}
vp=$build/tools/virtual-printer/quenda-virtual-printer
work=$build/benchmarks/cups-latency

if [[ ${QUENDA_CUPS_INSIDE:-} != yes ]]; then
    rm -rf "$work" && mkdir -p "$work"
    QUENDA_CUPS_INSIDE=yes exec "$vp" run --out "$work/printer" --control "$work/control.sock" \
        -- bash "${BASH_SOURCE[0]}" "$@"
fi
source "$root/tests/cups/private_cups.sh"
pages() { ls "$work/printer" | grep -c '^page-' || true; }
now() { date +%s%N; }
# Milliseconds from now until the printer has written page N.
until_page() {
    local start=$1 n=$2
    local tries
    for ((tries = 6000; tries > 0; tries--)); do
        (($(pages) >= n)) && break
        sleep 0.005
    done
    ((tries > 0)) || fail "page $n never came"
    echo $((($(now) - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

set_up_port_groups "$work/group"
main=$work/cups
make_cups_tree "$main" "$(free_port)" "0744:$build/cups/backend/quenda"
sed -i 's/^LogLevel debug$/LogLevel warn/' "$main/conf/cupsd.conf"
install -m 0644 "$root/cups/quenda.ppd" "$main/data/model/"
install -m 0755 "$build/cups/filter/quenda-text" "$main/bin/filter/"
start_cupsd "$main"
trap 'stop_cupsd "$main"' EXIT
export CUPS_SERVER=$main/cups.sock
lpadmin -p receipt -E -v quenda:/dev/ttyS0 -m quenda.ppd 2>/dev/null
"$build/benchmarks/quenda_sample_receipts" 1 >"$work/receipt.bin"

page=0 direct=() queued=()
for ((i = 0; i < runs; i++)); do
    start=$(now)
    "$build/benchmarks/quenda_print_sample_receipt" /dev/ttyS0
    direct+=("$(until_page "$start" $((++page)))")
    start=$(now)
    lp -d receipt -o raw "$work/receipt.bin" >/dev/null
    queued+=("$(until_page "$start" $((++page)))")
done
printf 'sample receipt (%s bytes), median of %s runs: directly %s ms, through CUPS (lp -o raw) %s ms\n' \
    "$(stat -c %s "$work/receipt.bin")" "$runs" "$(printf '%s\n' "${direct[@]}" | median)" \
    "$(printf '%s\n' "${queued[@]}" | median)"
