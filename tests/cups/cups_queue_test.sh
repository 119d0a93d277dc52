#!/usr/bin/env bash
# A receipt queue on a private cupsd, printing on the virtual printer through
# the quenda backend and the text filter.
#
#   cups_queue_test.sh VIRTUAL_PRINTER BACKEND FILTER PPD WORK_DIR
#
# Runs itself again under `VIRTUAL_PRINTER run`, where /dev/ttyS0 is the
# virtual printer's pseudo-terminal in a private mount namespace, and checks
# the printer's transcript and pages. Needs root (cupsd changes to lp).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
vp=$1 backend=$2 filter=$3 ppd=$4 work=$5

if [[ ${QUENDA_CUPS_INSIDE:-} != yes ]]; then
    if ((EUID != 0)); then echo "skipped: cupsd must run as root, to start the backend that becomes lp"; exit 77; fi
    rm -rf "$work" && mkdir -p "$work"
    # The PPD as cupstestppd judges it, with the filter where the package puts it.
    mkdir -p "$work/root/usr/lib/cups/filter" && cp "$filter" "$work/root/usr/lib/cups/filter/"
    cupstestppd -q -R "$work/root" "$ppd" || { cupstestppd -R "$work/root" "$ppd"; exit 1; }
    QUENDA_CUPS_INSIDE=yes exec "$vp" run --out "$work/printer" --control "$work/control.sock" \
        -- bash "${BASH_SOURCE[0]}" "$@"
fi

source "$here/private_cups.sh"
transcript=$work/printer/transcript.txt
main=$work/main
port=$(free_port)
trap 'stop_cupsd "$main"' EXIT

set_up_port_groups "$work/group"
make_cups_tree "$main" "$port" "0744:$backend"
install -m 0755 "$filter" "$main/bin/filter/"
install -m 0644 "$ppd" "$main/data/model/"
start_cupsd "$main"
export CUPS_SERVER=$main/cups.sock

# lpinfo may end with an error about another driver's folder: its list counts.
models=$(lpinfo -m 2>/dev/null || true)
grep -q '^quenda.ppd Tarvosa Quenda' <<<"$models" || fail "lpinfo -m does not list the PPD: $models"
# The ports the backend lists (sysfs is the machine's: it may list none),
# each as a URI of its own.
ports=$(lpinfo --include-schemes quenda -v) || fail "lpinfo -v: the backend did not list its ports"
[[ -z $ports ]] || ! grep -vE '^direct quenda:/dev/(ttyS|parport)[^ ]*$' <<<"$ports" || fail "lpinfo -v: $ports"
lpadmin -p receipt -E -v 'quenda:/dev/ttyS0?baud=9600' -m quenda.ppd
lpstat -v receipt | grep -qF 'quenda:/dev/ttyS0?baud=9600' || fail "the queue has not its URI"

# Text lines and raw commands of the printer, as the transcript shows them.
printed_texts() { sed -n 's/^text "\(.*\)"$/\1/p' "$transcript"; }
times_printed() { printed_texts | grep -cx "$1" || true; }
job_done() { [[ $(lpstat -W completed -o receipt | grep -c .) -ge $1 ]]; }
printer_shows() { lpstat -l -p receipt | grep -q "$1"; }

# ---- A URI the backend cannot use fails the job, saying why in the log.
lpadmin -p misnamed -E -v 'quenda:/dev/ttyUSB0' -m quenda.ppd 2>/dev/null
printf 'nowhere\n' | lp -d misnamed >/dev/null
# (CUPS writes the backend's quotes as \".)
wait_for 20 grep -q 'E .* bad device URI .*quenda:/dev/ttyUSB0.*: .*/dev/ttyUSB0.* is not a port of the printer' \
    "$main/log/error_log" || fail "no reason for the bad URI in the log"
[[ $(times_printed nowhere) == 0 ]] || fail "the job on the bad URI printed"
cancel -a misnamed && lpadmin -x misnamed

# ---- A raw job (two copies) and a UTF-8 text job print as sent; the text
# in CP850.
printf 'RAW LINE\n\x1bw' >"$work/raw.bin"
lp -d receipt -o raw -n 2 "$work/raw.bin" >/dev/null
wait_for 30 job_done 1 || fail "the raw job did not complete: $(tail "$main/log/error_log")"
printf 'feij\xc3\xa3o com a\xc3\xa7\xc3\xbacar\nCaf\xc3\xa9 \xe2\x82\xac 2,50\n' >"$work/text.txt"
lp -d receipt -o quenda-cut=full "$work/text.txt" >/dev/null
wait_for 30 job_done 2 || fail "the text job did not complete: $(tail "$main/log/error_log")"
grep -qx '1B 77  full cut' "$transcript" || fail "the raw job's cut is not in the transcript"
# The printer draws its code page: UTF-8 sent unchanged would read "feij├úo".
[[ $(printed_texts) == $'RAW LINE\nRAW LINE\nfeijão com açúcar\nCafé EUR 2,50' ]] || fail "printed: $(printed_texts)"
grep -q 'has no €: printed as EUR' "$main/log/error_log" || fail "the job's log does not name the €"
pages=$(ls "$work/printer" | grep -c '^page-')
((pages == 3)) || fail "$pages pages for three cut receipts"
echo "raw and text jobs: ok"

vp_set() { "$vp" set --control "$work/control.sock" "$@" >/dev/null; }
job_id() { sed -n 's/^request id is \([^ ]*\) .*/\1/p'; }
queue_empty() { [[ -z $(lpstat -o receipt) ]]; }
completed_count() { lpstat -W completed -o receipt | grep -c . || true; }

# ---- Paper out: the job waits, CUPS and IPP clients see why, two more
# jobs queue behind it; with paper, all three print once, in order.
done_before=$(completed_count)
vp_set paper=out
printf 'job one\n' | lp -d receipt >/dev/null
wait_for 20 printer_shows media-empty-error || fail "lpstat -p -l: $(lpstat -l -p receipt)"
ipptool -d reason=media-empty-error -t "ipp://127.0.0.1:$port/printers/receipt" \
    "$here/printer_state_reasons.test" || fail "IPP: printer-state-reasons lacks media-empty-error"
printf 'job two\n' | lp -d receipt >/dev/null
printf 'job three\n' | lp -d receipt >/dev/null
sleep 2
[[ $(lpstat -o receipt | grep -c .) == 3 ]] || fail "three jobs should be queued: $(lpstat -o receipt)"
[[ $(times_printed 'job one') == 0 ]] || fail "the job printed with the paper out"
vp_set paper=ok
wait_for 30 job_done $((done_before + 3)) || fail "the three jobs did not complete: $(lpstat -o)"
[[ $(printed_texts | grep '^job ' | tr '\n' ,) == 'job one,job two,job three,' ]] ||
    fail "printed: $(printed_texts | grep '^job ' | tr '\n' ,)"
wait_for 10 eval '! printer_shows media-empty-error' || fail "media-empty-error stays shown with paper"
echo "paper out: ok"

# ---- Paper out in the middle of a text job: it stops between two lines,
# and goes on with the next line once the paper is back.
pages_now() { ls "$work/printer" | grep -c '^page-' || true; }
first_page=$(($(pages_now) + 1))
for ((n = 1; n <= 2000; n++)); do printf 'line %d\n' "$n"; ((n % 5)) || printf '\f'; done >"$work/long.txt"
lp -d receipt "$work/long.txt" >/dev/null
wait_for 30 eval '(($(pages_now) >= first_page + 3))' || fail "the long job does not print"
vp_set paper=out
wait_for 20 printer_shows media-empty-error || fail "paper out in the job is not shown"
stopped_at=$(pages_now)
sleep 1.5
(($(pages_now) == stopped_at)) || fail "the job went on with the paper out"
((stopped_at < first_page + 399)) || fail "the job ran to its end: it went on with the paper out, or ended before the paper ran out"
vp_set paper=ok
wait_for 60 queue_empty || fail "the long job did not finish"
[[ $(printed_texts | grep '^line ' | tr '\n' ,) == "$(seq -f 'line %g' 1 2000 | tr '\n' ,)" ]] ||
    fail "the long job's lines are not all there once, in order"
echo "paper out during a job: ok (stopped after page $((stopped_at - first_page + 1)) of 400)"

# ---- An open drawer has a keyword of its own, gone once it is closed.
vp_set drawer=open
printf 'drawer open\n' | lp -d receipt >/dev/null
wait_for 20 printer_shows cash-drawer-open-report || fail "the open drawer is not shown: $(lpstat -l -p receipt)"
vp_set drawer=closed
printf 'drawer closed\n' | lp -d receipt >/dev/null
wait_for 20 queue_empty || fail "the drawer's jobs did not complete: $(lpstat -o receipt)"
printer_shows cash-drawer-open-report && fail "the closed drawer is still shown"
echo "drawer: ok"

# ---- Cancel while the job waits: the backend gives the port back at once,
# as a cancelled job (no failure), and the next job prints.
vp_set paper=out
id=$(printf 'never printed\n' | lp -d receipt | job_id)
wait_for 20 printer_shows media-empty-error || fail "the job does not wait: $(lpstat -l -p receipt)"
# CUPS started it as root: it waits as lp, with lp's groups.
pid=$(sed -n "s/.*\[Job ${id##*-}\] Started backend .* (PID \([0-9]*\)).*/\1/p" "$main/log/error_log")
lp_uid=$(id -u lp)
[[ $(awk '/^Uid:/ { print $2 " " $3 " " $4 " " $5 }' "/proc/$pid/status") == "$lp_uid $lp_uid $lp_uid $lp_uid" ]] || fail "the backend is not lp: $(grep Uid "/proc/$pid/status")"
grep -q "^Groups:.* $(getent group dialout | cut -d: -f3)\b" "/proc/$pid/status" || fail "the backend lacks the group dialout"
cancel "$id"
wait_for 20 eval "lpstat -W completed -o receipt | grep -q '^$id '" || fail "$id was not cancelled"
wait_for 10 grep -q "\[Job ${id##*-}\] PID [0-9]* (.*/backend/quenda) exited with no errors" "$main/log/error_log" ||
    fail "the cancelled backend did not end as CUPS expects: $(grep "Job ${id##*-}\].*PID" "$main/log/error_log")"
printf 'after the cancel\n' | lp -d receipt >/dev/null
vp_set paper=ok
wait_for 30 eval '[[ $(times_printed "after the cancel") == 1 ]]' || fail "the queue did not go on"
[[ $(times_printed 'never printed') == 0 ]] || fail "the cancelled job printed"
echo "cancel while waiting: ok"

# ---- A second cupsd, as another machine of the shop, forwards over IPP to
# this one: its job prints here and it sees this printer's state.
shop=$work/shop
shop_port=$(free_port)
make_cups_tree "$shop" "$shop_port" 0755:/usr/lib/cups/backend/ipp
trap 'stop_cupsd "$shop"; stop_cupsd "$main"' EXIT
start_cupsd "$shop"
lpadmin -h "$shop/cups.sock" -p shop -E -v "ipp://127.0.0.1:$port/printers/receipt" 2>/dev/null
vp_set paper=out
printf 'from the shop: a\xc3\xa7\xc3\xbacar\n' | lp -h "$shop/cups.sock" -d shop >/dev/null
shop_shows() { lpstat -h "$shop/cups.sock" -l -p shop | grep -q "$1"; }
wait_for 30 shop_shows media-empty-error || fail "the shop's queue: $(lpstat -h "$shop/cups.sock" -l -p shop)"
vp_set paper=ok
wait_for 30 eval '[[ $(times_printed "from the shop: açúcar") == 1 ]]' || fail "the forwarded job did not print"
echo "forwarding over IPP: ok"

# ---- kill -9 of cupsd with a job queued: after a restart it prints once.
cupsdisable receipt
printf 'survives a crash\n' | lp -d receipt >/dev/null
stop_cupsd "$main" KILL
start_cupsd "$main"
cupsenable receipt
wait_for 30 eval '[[ $(times_printed "survives a crash") == 1 ]]' || fail "the queued job was lost"
sleep 2
[[ $(times_printed 'survives a crash') == 1 ]] || fail "the queued job printed twice"
echo "kill -9 of cupsd: ok"
