#!/bin/busybox sh
# /init of the guest: loads the parallel-port and USB drivers, then runs every
# scenario on /dev/ttyS0 (the emulated 16550, driven by the kernel's 8250
# driver), /dev/parport0 (parport_pc and ppdev) and, when the guest has udevd,
# the FTDI adapter (xHCI, usbserial and ftdi_sio) through the link its udev
# rule makes, talking to the host on its
# console (ttyS1): "@@ sync WHAT" waits for the host's "go", "@@ exit" and
# "@@ result" lines carry what happened. It powers the machine off at the end.
/bin/busybox --install -s /bin
export PATH=/bin:/usr/bin:/quenda/bin LD_LIBRARY_PATH=/quenda/lib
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

# ---- the USB-serial adapter, through the link udev makes ----------------------
link=/dev/ttyS-quenda
as_user() { user=$1; shift; su -s /bin/sh "$user" -c "$*"; }

# The link is there (after a plug) or gone (after an unplug) once udev is done.
await_link() {
    local tries=0
    udevadm settle
    while [ "$1" = present ] && [ ! -e $link ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
    echo "$(readlink $link || echo none)"
}

usb_scenarios() {
    scenario usb-udev-rule
    step usb-udev-rule quenda-setup udev-rule ttyUSB0 --install
    echo "@@ result usb-udev-rule link=$(readlink $link) node=$(stat -L -c %G:%a $link)"
    echo "@@ result usb-list $(quenda-setup list | grep '^/dev/ttyUSB0')"
    scenario_end usb-udev-rule

    scenario usb-group-access
    step usb-group-access as_user clerk guest_scenarios --port $link open-close
    as_user outsider guest_scenarios --port $link open-close
    echo "@@ result usb-group-access outsider-open-exit=$?"
    for user in clerk outsider; do
        said=$(as_user $user quenda-setup check)
        echo "@@ result usb-check $user exit=$? $said"
    done
    scenario_end usb-group-access

    scenario usb-rates
    for rate in 9600 19200 115200; do step usb-rates guest_scenarios --port $link open-close $rate; done
    scenario_end usb-rates

    scenario usb-receipt
    step usb-receipt as_user clerk receipt $link
    scenario_end usb-receipt

    scenario usb-queries
    step usb-queries guest_scenarios --port $link queries
    scenario_end usb-queries

    scenario usb-adapter-name
    guest_scenarios --port /dev/ttyUSB0 open-close
    echo "@@ result usb-adapter-name open-exit=$?"
    quenda-setup probe /dev/ttyUSB0
    echo "@@ result usb-adapter-name probe-exit=$?"
    step usb-adapter-name quenda-setup probe $link
    scenario_end usb-adapter-name

    # A program still holds the adapter when it is unplugged: it comes back
    # under another name, and the link follows it.
    scenario usb-unplug-write
    sleep 600 <$link &
    holder=$!
    step usb-unplug-write guest_scenarios --port $link unplug-write
    echo "@@ result usb-unplug-write link-after-unplug=$(await_link absent)"
    host_sync replug
    echo "@@ result usb-unplug-write link-after-replug=$(await_link present)"
    kill $holder
    wait $holder
    scenario_end usb-unplug-write

    scenario usb-unplug-wait
    step usb-unplug-wait guest_scenarios --port $link unplug-wait
    echo "@@ result usb-unplug-wait link-after-unplug=$(await_link absent)"
    host_sync replug
    echo "@@ result usb-unplug-wait link-after-replug=$(await_link present)"
    scenario_end usb-unplug-wait

    scenario usb-replug-receipt
    step usb-replug-receipt receipt $link
    scenario_end usb-replug-receipt
}

if [ -x /usr/bin/udevadm ] && [ -e /sys/class/tty/ttyUSB0 ]; then
    mkdir -p /run/udev /etc/udev/rules.d
    /lib/systemd/systemd-udevd --daemon
    udevadm trigger --action=add
    udevadm settle
    started=$(uptime_cs)
    usb_scenarios
    echo "@@ result usb-scenarios took-ms=$((($(uptime_cs) - started) * 10))"
else
    echo "@@ result usb-missing udevadm=$([ -x /usr/bin/udevadm ] && echo yes || echo no)" \
        "adapter=$([ -e /sys/class/tty/ttyUSB0 ] && echo yes || echo no)"
fi

echo "@@ done"
# isa-debug-exit: QEMU ends at once.
printf '\000' | dd of=/dev/port bs=1 seek=244 2>/dev/null
poweroff -f
