#!/bin/busybox sh
# /init of the guest: loads the parallel-port drivers, then runs every
# scenario on /dev/ttyS0 (the emulated 16550, driven by the kernel's 8250
# driver) and /dev/parport0 (parport_pc and ppdev), talking to the host on its
# console (ttyS1): "@@ sync WHAT" waits for the host's "go", "@@ exit" and
# "@@ result" lines carry what happened. It powers the machine off at the end.
/bin/busybox --install -s /bin
export PATH=/bin:/quenda/bin LD_LIBRARY_PATH=/quenda/lib
mkdir -p /dev /proc /sys /tmp
mount -t devtmpfs dev /dev
mount -t proc proc /proc
mount -t sysfs sys /sys
stty -echo 2>/dev/null

for module in $(cat /modules/order); do insmod "/modules/$module" || echo "@@ insmod-failed $module"; done

host_sync() {
    echo "@@ sync $*"
    read -r reply
}

uptime_cs() { read -r up _ </proc/uptime; echo "${up%.*}${up#*.}"; }

# One program of a scenario; its exit status and how long it ran go to the host.
step() {
    local name=$1 started status
    shift
    started=$(uptime_cs)
    "$@"
    status=$?
    echo "@@ exit $name $status $*"
    echo "@@ result took $name $((($(uptime_cs) - started) * 10)) $*"
}

scenario() { host_sync begin "$1"; }
scenario_end() { host_sync end "$1"; }

scenario serial-rates
step serial-rates guest_scenarios open-close
step serial-rates guest_scenarios open-close 19200
scenario_end serial-rates

scenario serial-receipt
step serial-receipt receipt /dev/ttyS0
scenario_end serial-receipt

scenario serial-queries
step serial-queries guest_scenarios queries
scenario_end serial-queries

scenario wait-dsr-thermal
step wait-dsr-thermal guest_scenarios line-wait 0 dsr
scenario_end wait-dsr-thermal

scenario wait-cts-dot-matrix
step wait-cts-dot-matrix guest_scenarios line-wait 1 cts
scenario_end wait-cts-dot-matrix

scenario wait-other-line
step wait-other-line guest_scenarios line-wait 0 cts
step wait-other-line guest_scenarios line-wait 1 dsr
scenario_end wait-other-line

# DSR held low for good: only SIGTERM ends the wait, and the port is free
# again for the next program.
scenario wait-for-good-sigterm
rm -f /tmp/waiting
# A background job's input would be /dev/null: it talks to the host too.
guest_scenarios wait-forever /tmp/waiting </dev/console &
waiter=$!
tries=0
while [ ! -e /tmp/waiting ] && [ $tries -lt 100 ]; do sleep 0.05; tries=$((tries + 1)); done
sleep 1
sent=$(uptime_cs)
kill -TERM $waiter
wait $waiter
status=$?
echo "@@ result wait-for-good-sigterm exit=$status waiting=$([ -e /tmp/waiting ] && echo yes || echo no) ended-after-cs=$(($(uptime_cs) - sent))"
host_sync release
step wait-for-good-sigterm guest_scenarios open-close
scenario_end wait-for-good-sigterm

scenario xoff-holds-write
step xoff-holds-write guest_scenarios xoff
scenario_end xoff-holds-write

scenario parallel-port
step parallel-port guest_scenarios parallel
scenario_end parallel-port

scenario parallel-receipt
step parallel-receipt receipt /dev/parport0
scenario_end parallel-receipt

echo "@@ done"
# isa-debug-exit: QEMU ends at once.
printf '\000' | dd of=/dev/port bs=1 seek=244 2>/dev/null
poweroff -f
