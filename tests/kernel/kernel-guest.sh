#!/usr/bin/env bash
# The library on the kernel's own drivers: boots Debian's kernel in QEMU
# (software emulation) with an initramfs of busybox, the parport and USB-serial
# modules of the same kernel package, this machine's udevd, the project's
# libquenda.so.1, quenda-setup and its guest programs, and checks every
# scenario on the host, through the virtual printers' transcripts and the bytes
# they received: one printer on the serial and parallel sockets, another behind
# QEMU's emulated FTDI adapter.
#
#   kernel-guest.sh boot --arch amd64|i386 --guest-build DIR --host-build DIR --work DIR
#       fetches (once, cached in DIR/../packages) and boots; writes WORK/verdicts
#   kernel-guest.sh scenarios
#       lists the scenarios, one verdict each
#   kernel-guest.sh verdict --work DIR SCENARIO
#       prints that scenario's verdict; exit 0 passed, 1 failed, 77 skipped
#
# When QEMU cannot run here, the boot is a skip that says why, except under
# CI=true, where it is a failure with the reason.
set -uo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scenarios=(serial-rates serial-receipt serial-queries wait-dsr-thermal wait-cts-dot-matrix wait-other-line
           wait-for-good-sigterm xoff-holds-write parallel-port parallel-receipt)
usb_scenarios=(usb-udev-rule usb-group-access usb-rates usb-receipt usb-queries usb-adapter-name usb-unplug-write
               usb-unplug-wait usb-replug-receipt)
scenarios+=("${usb_scenarios[@]}")
unplug_delay_ms=100   # from the guest's "unplug-soon" to the adapter's removal: little to draw
adapter_serial=QPR2026A1
usb_modules="usb/common/usb-common.ko usb/core/usbcore.ko usb/host/xhci-hcd.ko usb/host/xhci-pci.ko
             usb/serial/usbserial.ko usb/serial/ftdi_sio.ko"
hold_ms=1500          # how long the host holds a modem line low, or the line stopped by XOFF
boot_limit_s=240      # one boot with every scenario, on a slow machine
skip_status=77

usage() { sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }

now_ms() { local t=${EPOCHREALTIME/./}; echo $((10#$t / 1000)); }

# ---- verdicts -----------------------------------------------------------------

verdicts=
pass() { echo "PASS $1: $2" >>"$verdicts"; }
fail() { echo "FAIL $1: $2" >>"$verdicts"; }

# Nothing could be booted: every scenario gets the same verdict.
give_up_all() {
    local kind=$1 reason=$2 name
    : >"$verdicts"
    for name in boot "${scenarios[@]}"; do echo "$kind $name: $reason" >>"$verdicts"; done
    echo "$kind: $reason"
}

cannot_run() {
    if [[ ${CI:-} == true ]]; then
        give_up_all FAIL "QEMU cannot run here (CI=true makes that a failure): $1"
        exit 1
    fi
    give_up_all SKIP "QEMU cannot run here: $1"
    exit "$skip_status"
}

verdict_command() {
    local work=$1 name=$2 line
    line=$(grep -m1 -E "^(PASS|FAIL|SKIP) $name:" "$work/verdicts" 2>/dev/null) || {
        echo "no verdict for $name in $work/verdicts (did the boot run?)"
        exit 1
    }
    echo "$line"
    case $line in
        PASS*) exit 0 ;;
        SKIP*) exit "$skip_status" ;;
        *) exit 1 ;;
    esac
}

# ---- the guest's packages -------------------------------------------------------

# The kernel package the metapackage points at now, e.g. linux-image-6.1.0-59-686:i386.
kernel_package() {
    apt-cache depends "$1" 2>/dev/null | awk '$1 == "Depends:" && $2 ~ /^linux-image-[0-9]/ { print $2; exit }'
}

# The candidate version of each package, as "package version" lines (one
# apt-cache call: each one reads the whole package cache).
candidates() {
    apt-cache policy "$@" 2>/dev/null |
        awk '/^[^ ]/ { package = substr($1, 1, length($1) - 1) } $1 == "Candidate:" { print package, $2 }'
}

# Downloads a package into the cache unless that version is there. The two
# guests may boot at once and share a kernel package: one fetches at a time.
fetch_package() {
    local package=$1 version=$2 cache=$3 name=${1%%:*} arch file lock
    arch=${package#*:}
    [[ $package == *:* ]] || arch=$(dpkg --print-architecture)
    [[ -n $version && $version != "(none)" ]] || { echo "apt knows no candidate for $package" >&2; return 1; }
    exec {lock}>"$cache/.lock"
    flock "$lock"
    for file in "$cache/${name}_"*"_$arch.deb"; do
        [[ -f $file ]] || continue
        if [[ $(dpkg-deb -f "$file" Version) == "$version" ]]; then
            echo "$file"
            exec {lock}>&-
            return 0
        fi
        rm -f "$file"
    done
    (cd "$cache" && apt-get download "$package" >/dev/null 2>"$cache/download-$name.log") ||
        { echo "apt-get download $package failed: $(tail -1 "$cache/download-$name.log")" >&2; exec {lock}>&-; return 1; }
    exec {lock}>&-
    for file in "$cache/${name}_"*"_$arch.deb"; do
        [[ -f $file ]] && { echo "$file"; return 0; }
    done
    return 1
}

# ---- the initramfs ----------------------------------------------------------------

# Every library a guest program needs, as the host's loader resolves them;
# the loader itself where the programs look for it.
copy_libraries() {
    local root=$1 program library
    shift
    for program in "$@"; do
        ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }'
    done | sort -u | while read -r library; do
        case $library in
            */ld-linux*) mkdir -p "$root$(dirname "$library")" && cp -L "$library" "$root$library" ;;
            *) cp -L "$library" "$root/quenda/lib/" ;;
        esac
    done
}

# The modules in an order that loads each after what it depends on.
module_order() {
    local dir=$1 placed=" " progress=1 module depends name
    while ((progress)); do
        progress=0
        for module in "$dir"/*.ko; do
            name=$(basename "$module" .ko)
            [[ $placed == *" $name "* ]] && continue
            depends=$(tr '\0' '\n' <"$module" | sed -n 's/^depends=//p' | tr ',' ' ')
            local ready=1 d
            for d in $depends; do [[ $placed == *" $d "* ]] || ready=0; done
            ((ready)) || continue
            placed+="$name "
            echo "$name.ko"
            progress=1
        done
    done
}

prepare_guest() {
    local packages=$work/../packages kernel_meta busybox_package kernel deb_kernel deb_busybox
    mkdir -p "$packages"
    case $arch in
        amd64) kernel_meta=linux-image-amd64 busybox_package=busybox-static qemu=qemu-system-x86_64 ;;
        i386)
            busybox_package="busybox-static:i386"
            # A release without an i386 kernel (Debian 13 builds none) runs the
            # i386 programs on its amd64 kernel's 32-bit layer.
            if [[ -n $(kernel_package linux-image-686:i386) ]]; then
                kernel_meta=linux-image-686:i386 qemu=qemu-system-i386
            else
                kernel_meta=linux-image-amd64 qemu=qemu-system-x86_64
            fi
            ;;
    esac
    command -v "$qemu" >/dev/null || cannot_run "$qemu is not installed (Debian package qemu-system-x86)"
    "$qemu" -accel help 2>/dev/null | grep -qx tcg || cannot_run "$qemu offers no software emulation (tcg)"
    kernel=$(kernel_package "$kernel_meta")
    [[ -n $kernel ]] || cannot_run "apt resolves no kernel package from $kernel_meta (apt-get update? i386 architecture added?)"
    abi=${kernel%%:*}
    abi=${abi#linux-image-}
    local versions
    versions=$(candidates "$kernel" "$busybox_package")
    deb_kernel=$(fetch_package "$kernel" "$(awk -v p="$kernel" '$1 == p { print $2 }' <<<"$versions")" "$packages") ||
        cannot_run "cannot fetch $kernel"
    deb_busybox=$(fetch_package "$busybox_package" "$(awk -v p="$busybox_package" '$1 == p { print $2 }' <<<"$versions")" \
        "$packages") || cannot_run "cannot fetch $busybox_package"
    echo "guest: $arch, kernel $abi from $(basename "$deb_kernel"), $(basename "$deb_busybox")"

    local extract=$work/extract root=$work/root
    rm -rf "$extract" "$root"
    mkdir -p "$extract" "$root"/{bin,modules,quenda/bin,quenda/lib}
    # The modules are in /lib (Debian 12) or /usr/lib, as .ko or .ko.xz (Debian 13);
    # busybox in /bin or /usr/bin.
    local module usb_paths=()
    for module in $usb_modules; do usb_paths+=("*/modules/$abi/kernel/drivers/$module*"); done
    dpkg-deb --fsys-tarfile "$deb_kernel" | tar -x -C "$extract" --wildcards "./boot/vmlinuz-$abi" \
        "*/modules/$abi/kernel/drivers/parport/parport.ko*" \
        "*/modules/$abi/kernel/drivers/parport/parport_pc.ko*" \
        "*/modules/$abi/kernel/drivers/char/ppdev.ko*" "${usb_paths[@]}" || return 1
    dpkg-deb --fsys-tarfile "$deb_busybox" | tar -x -C "$extract" --wildcards "*bin/busybox" || return 1
    local busybox
    busybox=$(find "$extract" -path '*bin/busybox' -type f | head -1)
    kernel_image=$extract/boot/vmlinuz-$abi
    find "$extract" -name '*.ko' -exec cp {} "$root/modules/" \;
    find "$extract" -name '*.ko.xz' -exec cp {} "$root/modules/" \;
    # busybox's insmod takes no compressed module: the guest's own busybox
    # unpacks them here.
    local packed
    for packed in "$root/modules"/*.ko.xz; do
        [[ -f $packed ]] || continue
        "$busybox" unxz "$packed" || return 1
    done
    module_order "$root/modules" >"$root/modules/order"
    cp "$busybox" "$root/bin/busybox"
    install -m 755 "$here/guest-init.sh" "$root/init"
    cp "$guest_build/tests/kernel/guest_scenarios" "$guest_build/examples/receipt" "$root/quenda/bin/" || return 1
    copy_libraries "$root" "$root/quenda/bin/guest_scenarios" "$root/quenda/bin/receipt"
    [[ -f $root/quenda/lib/libquenda.so.1 && -f $root/quenda/lib/libieee1284.so.3 ]] || return 1
    add_udev "$root" || return 1
    # The static busybox of the guest packs its own initramfs.
    (cd "$root" && find . | "$busybox" cpio -o -H newc 2>/dev/null) >"$work/initramfs.cpio"
}

# This machine's udevd and udevadm (one program), the rules that name serial
# devices, quenda-setup, and the accounts of the USB scenarios: "clerk" in
# dialout, "outsider" not. Only a guest of this machine's architecture can
# run them; another goes without, and its USB scenarios are skipped.
add_udev() {
    local root=$1 udevadm=/usr/bin/udevadm rules=/usr/lib/udev/rules.d
    [[ -x $udevadm ]] || udevadm=/bin/udevadm
    [[ -d $rules ]] || rules=/lib/udev/rules.d
    # Missing what CI installs is a failure there.
    local missing=SKIP
    [[ ${CI:-} == true ]] && missing=FAIL
    usb_skip= usb_skip_kind=SKIP
    if [[ $arch != "$(dpkg --print-architecture)" ]]; then
        usb_skip="this machine's udevd is not of the guest's architecture ($arch)"
        return 0
    fi
    [[ -x $udevadm && -f $rules/60-serial.rules ]] ||
        { usb_skip="udev is not installed (Debian package udev)" usb_skip_kind=$missing; return 0; }
    [[ -x $guest_build/tools/setup/quenda-setup ]] ||
        { usb_skip="no quenda-setup in $guest_build" usb_skip_kind=$missing; return 0; }
    mkdir -p "$root"/{usr/bin,lib/systemd,lib/udev/rules.d,etc/udev/rules.d}
    cp -L "$udevadm" "$root/usr/bin/udevadm"
    ln -s /usr/bin/udevadm "$root/lib/systemd/systemd-udevd"
    cp "$rules/50-udev-default.rules" "$rules/60-serial.rules" "$root/lib/udev/rules.d/"
    cp "$guest_build/tools/setup/quenda-setup" "$root/quenda/bin/"
    copy_libraries "$root" "$root/usr/bin/udevadm" "$root/quenda/bin/quenda-setup"
    printf '%s\n' root:x:0:0:root:/:/bin/sh clerk:x:1000:100:clerk:/tmp:/bin/sh \
        outsider:x:1001:100:outsider:/tmp:/bin/sh >"$root/etc/passwd"
    printf '%s\n' root:x:0: dialout:x:20:clerk users:x:100: >"$root/etc/group"
    printf '%s\n' 'passwd: files' 'group: files' >"$root/etc/nsswitch.conf"
}

# ---- reference runs on the host -------------------------------------------------

# The same sample receipt under `quenda-virtual-printer run` on this machine:
# over the pseudo-terminal with the guest's own build, and over the
# libieee1284 stand-in with the host build (the stand-in is a host library).
# QEMU's parallel port reads 0xD8 whatever the printer would say: all well in
# every query mode, so the drawer reads open and a document inserted; the
# parallel reference is a printer in that state.
reference_runs() {
    local log=$work/reference.log
    rm -rf "$work/reference-serial" "$work/reference-parallel"
    # A control socket of their own: the other guest's references may run now.
    "$vp" run --control "$work/reference-control.sock" --out "$work/reference-serial" -- \
        "$guest_build/examples/receipt" /dev/ttyS0 >"$log" 2>&1 &&
        "$vp" run --control "$work/reference-control.sock" --parallel --drawer=open --document=present \
            --out "$work/reference-parallel" -- "$host_build/examples/receipt" /dev/parport0 >>"$log" 2>&1 ||
        { cat "$log"; return 1; }
}

# ---- the boot ---------------------------------------------------------------------

size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
lines_of() { wc -l <"$1" 2>/dev/null || echo 0; }

# Until no capture has grown for a tenth of a second.
settle() {
    local before after tries=0
    while ((tries++ < 30)); do
        before="$(size_of "$serial_bytes") $(size_of "$parallel_bytes") $(size_of "$usb_bytes")"
        sleep 0.1
        after="$(size_of "$serial_bytes") $(size_of "$parallel_bytes") $(size_of "$usb_bytes")"
        [[ $before == "$after" ]] && return
    done
}

monitor_command() { printf '%s\n' "$1" >&"$monitor_in"; }

# Reads an I/O port through the monitor: the value in hex, as 0xNN.
monitor_read_port() {
    local port=$1 chunk pattern
    pattern="port.\[0x0*${port#0x}\] = (0x[0-9a-f]+)"
    monitor_command "i /b $port"
    while IFS= read -r -t 5 -u "$monitor_out" chunk; do
        if [[ $chunk =~ $pattern ]]; then
            echo "${BASH_REMATCH[1]}"
            return 0
        fi
    done
    return 1
}

hex() { printf '0x%02x' "$1"; }

# The UART's modem control register: loopback with DTR (DSR on the other side)
# or RTS (CTS) cleared holds that line low for the guest.
mcr=0x3fc loop_bit=0x10
held_line= held_bit=0 held_at=0 release_at=0 xon_at=0 xoff_size=0 xoff_sent=0 scenario=

hold_line() {
    local line=${1%%-*} before written
    held_bit=$([[ $line == cts ]] && echo 2 || echo 1)
    before=$(monitor_read_port $mcr) || { echo "monitor: no answer" >>"$results"; return; }
    written=$(hex $(((before | loop_bit) & ~held_bit)))
    monitor_command "o /b $mcr $written"
    monitor_read_port $mcr >/dev/null
    held_line=$line held_at=$(now_ms)
    release_at=$([[ $1 == *for-good ]] && echo 0 || echo $((held_at + hold_ms)))
    echo "hold $line mcr-before=$before mcr-written=$written scenario=$scenario" >>"$results"
}

release_line() {
    [[ -n $held_line ]] || return
    local current released
    current=$(monitor_read_port $mcr)
    # The guest's driver may have rewritten the register meanwhile (on close).
    if ((current & loop_bit)); then
        monitor_command "o /b $mcr $(hex $(((current & ~loop_bit) | held_bit)))"
        monitor_read_port $mcr >/dev/null
    fi
    released=$(now_ms)
    echo "release $held_line held-ms=$((released - held_at)) mcr-at-release=$current scenario=$scenario" >>"$results"
    held_line= release_at=0
}

send_flow() { "$vp" set --control "$sockets/control.sock" "flow=$1" >/dev/null; }

# The printer a scenario talks to: the USB scenarios' is behind the adapter.
control_of_scenario() { [[ $scenario == usb-* ]] && echo "$usb_sockets/control.sock" || echo "$sockets/control.sock"; }

# The emulated FTDI adapter, taken out and put back through the monitor, as a
# hand would pull its plug.
adapter_device="usb-serial,bus=xhci.0,chardev=printer-usb,id=adapter,serial=$adapter_serial,always-plugged=on"
unplug_at=0

unplug_adapter() {
    monitor_command "device_del adapter"
    echo "unplugged at-ms=$(($(now_ms) - unplug_requested)) scenario=$scenario" >>"$results"
    unplug_at=0
}

replug_adapter() { monitor_command "device_add $adapter_device"; }

# Bytes the guest sent before (still in QEMU or the socket) are let in before
# the count starts; after the XOFF the guest writes only once its tty has
# stopped, so not one byte may come until the XON.
xoff() {
    settle
    xoff_size=$(size_of "$serial_bytes")
    send_flow xoff
    xoff_sent=$(now_ms) xon_at=$((xoff_sent + hold_ms))
}

# The guest's tty has taken the XOFF and its write starts: hold from here.
xoff_stopped() { ((xon_at)) && xon_at=$(($(now_ms) + hold_ms)); }

xon() {
    ((xon_at)) || return
    local size now
    size=$(size_of "$serial_bytes") now=$(now_ms)
    send_flow xon
    echo "xoff held-ms=$((now - xoff_sent)) bytes-during-hold=$((size - xoff_size)) scenario=$scenario" >>"$results"
    xon_at=0
}

on_sync() {
    local what=$1
    case $what in
        begin\ * | end\ *)
            scenario=${what#* }
            settle
            echo "$what serial=$(size_of "$serial_bytes") parallel=$(size_of "$parallel_bytes") usb=$(size_of "$usb_bytes")" \
                "trace=$(lines_of "$trace")" >>"$marks"
            ;;
        set\ *) "$vp" set --control "$(control_of_scenario)" "${what#set }" >/dev/null || echo "set refused: $what" >>"$results" ;;
        hold\ *) hold_line "${what#hold }" ;;
        release) release_line ;;
        xoff) xoff ;;
        xoff-stopped) xoff_stopped ;;
        xoff-done) xon ;;
        unplug-soon) unplug_requested=$(now_ms) unplug_at=$((unplug_requested + unplug_delay_ms)) ;;
        replug) replug_adapter ;;
        *) echo "unknown sync: $what" >>"$results" ;;
    esac
    printf 'go\n' >&"$console_in"
}

boot() {
    local run=$work/run
    rm -rf "$run" "$work/printer"
    mkdir -p "$run"
    sockets=$run/sockets usb_sockets=$run/usb-sockets
    serial_bytes=$work/printer/serial-bytes.bin parallel_bytes=$work/printer/parallel-bytes.bin
    usb_bytes=$work/usb-printer/serial-bytes.bin
    trace=$run/qemu-trace.log marks=$run/marks results=$run/results
    : >"$marks"
    : >"$results"
    rm -rf "$work/usb-printer"
    "$vp" serve --sockets "$sockets" --out "$work/printer" --until-hangup >"$run/printer.log" 2>&1 &
    printer_pid=$!
    "$vp" serve --sockets "$usb_sockets" --out "$work/usb-printer" --until-hangup >"$run/usb-printer.log" 2>&1 &
    usb_printer_pid=$!
    local tries=0 log
    for log in "$run/printer.log" "$run/usb-printer.log"; do
        until grep -q '^serving' "$log" 2>/dev/null; do
            ((tries++ < 100)) && kill -0 $printer_pid $usb_printer_pid 2>/dev/null || { cat "$log"; return 1; }
            sleep 0.05
        done
    done
    mkfifo "$run/console.in" "$run/console.out" "$run/monitor.in" "$run/monitor.out"
    exec {console_in}<>"$run/console.in" {console_out}<>"$run/console.out"
    exec {monitor_in}<>"$run/monitor.in" {monitor_out}<>"$run/monitor.out"

    local started=$(now_ms)
    "$qemu" -accel tcg -m 256 -display none -nodefaults -no-reboot \
        -kernel "$kernel_image" -initrd "$work/initramfs.cpio" \
        -append "console=ttyS1,115200 quiet panic=-1" \
        -chardev socket,id=printer-serial,path="$sockets/serial.sock" -serial chardev:printer-serial \
        -chardev pipe,id=console,path="$run/console" -serial chardev:console \
        -chardev socket,id=printer-parallel,path="$sockets/parallel.sock" -parallel chardev:printer-parallel \
        -device qemu-xhci,id=xhci \
        -chardev socket,id=printer-usb,path="$usb_sockets/serial.sock" -device "$adapter_device" \
        -chardev pipe,id=monitor,path="$run/monitor" -mon chardev=monitor,mode=readline \
        -device isa-debug-exit,iobase=0xf4,iosize=0x04 \
        -trace serial_update_parameters -trace 'usb_serial_*' -D "$trace" >"$run/qemu.log" 2>&1 &
    qemu_pid=$!

    local pending= chunk line finished=0 wait_s status now
    while :; do
        now=$(now_ms)
        ((release_at && now >= release_at)) && release_line
        ((xon_at && now >= xon_at)) && xon
        ((unplug_at && now >= unplug_at)) && unplug_adapter
        if ((now - started > boot_limit_s * 1000)); then
            echo "the guest did not finish within ${boot_limit_s}s" >>"$results"
            break
        fi
        wait_s=0.05
        if IFS= read -r -t "$wait_s" -u "$console_out" chunk; then
            line=$pending$chunk pending=
            line=${line%$'\r'}
            echo "$line" >>"$run/console.log"
            case $line in
                "@@ sync "*) on_sync "${line#@@ sync }" ;;
                "@@ done"*) finished=1; break ;;
                "@@ "*) echo "${line#@@ }" >>"$results" ;;
            esac
        else
            status=$?
            ((status > 128)) && pending+=$chunk
            kill -0 $qemu_pid 2>/dev/null || break
        fi
    done
    boot_ms=$(($(now_ms) - started))
    # QEMU ends through isa-debug-exit; the printer once both links hung up.
    local waited=0
    while kill -0 $qemu_pid 2>/dev/null && ((waited++ < 100)); do sleep 0.1; done
    kill $qemu_pid 2>/dev/null
    wait $qemu_pid 2>/dev/null
    waited=0
    while kill -0 $printer_pid $usb_printer_pid 2>/dev/null && ((waited++ < 100)); do sleep 0.1; done
    kill $printer_pid $usb_printer_pid 2>/dev/null
    wait $printer_pid
    local printer_status=$?
    wait $usb_printer_pid
    local usb_printer_status=$?
    exec {console_in}>&- {console_out}<&- {monitor_in}>&- {monitor_out}<&-
    if ((!finished)); then
        fail boot "the guest stopped before its last scenario (see $run/console.log, $run/qemu.log)"
        return 1
    fi
    if ((printer_status != 0 || usb_printer_status != 0)); then
        fail boot "the virtual printers ended with status $printer_status and $usb_printer_status (see $run/printer.log, $run/usb-printer.log)"
        return 1
    fi
    pass boot "kernel $abi booted, every scenario ran, in $((boot_ms / 1000)).$((boot_ms % 1000 / 100)) s"
}

# ---- the checks -------------------------------------------------------------------

# A field of the first result line that starts with PREFIX: "key=value".
result_field() {
    local prefix=$1 key=$2
    grep -m1 -F -- "$prefix" "$results" | tr ' ' '\n' | sed -n "s/^$key=//p"
}

mark_of() { grep -m1 -- "^$1 $2 " "$marks" | tr ' ' '\n' | sed -n "s/^$3=//p"; }

# The bytes a link brought during a scenario, into FILE: the serial or the
# parallel link of the first printer, or the adapter's line (usb).
slice() {
    local name=$1 link=$2 out=$3 from to capture=$work/printer/$2-bytes.bin
    [[ $link == usb ]] && capture=$work/usb-printer/serial-bytes.bin
    from=$(mark_of begin "$name" "$link") to=$(mark_of end "$name" "$link")
    [[ -n $from && -n $to ]] || return 1
    # head first: it stops reading at `to`, so nothing is cut off by a closed pipe.
    head -c "$to" "$capture" | tail -c +$((from + 1)) >"$out"
}

# Every program of the scenario exited 0.
steps_passed() {
    local name=$1 bad
    grep -q "^exit $name " "$results" || { echo "no program ran"; return 1; }
    bad=$(grep "^exit $name " "$results" | awk '$3 != 0 { print "exit " $3 " from:" substr($0, index($0, $4)) }')
    [[ -z $bad ]] || { echo "$bad" | head -1; return 1; }
}

# The pages and transcript the core draws from a scenario's bytes on LINK
# match those of the reference run.
same_as_reference() {
    local name=$1 link=$2 reference=$3 dir=$work/checks/$1 pages=0 page
    rm -rf "$dir"
    mkdir -p "$dir"
    slice "$name" "$link" "$dir/bytes.bin" || { echo "no marks for $name"; return 1; }
    "$vp" render --out "$dir/pages" --input "$dir/bytes.bin" >/dev/null 2>&1 || { echo "render failed"; return 1; }
    cmp -s "$dir/pages/transcript.txt" "$reference/transcript.txt" ||
        { echo "transcript differs: $(diff "$reference/transcript.txt" "$dir/pages/transcript.txt" | sed -n 2p)"; return 1; }
    for page in "$reference"/page-*.png; do
        cmp -s "$page" "$dir/pages/$(basename "$page")" || { echo "$(basename "$page") differs"; return 1; }
        pages=$((pages + 1))
    done
    [[ $(ls "$dir/pages"/page-*.png | wc -l) == "$pages" ]] || { echo "page count differs"; return 1; }
    echo "$(stat -c %s "$dir/bytes.bin") bytes, $(wc -l <"$dir/pages/transcript.txt") transcript lines, $pages page(s) identical to the host's"
}

# The rates the UART was programmed with during a scenario, from QEMU's trace.
programmed_rates() {
    local from to
    from=$(mark_of begin "$1" trace) to=$(mark_of end "$1" trace)
    sed -n "$((from + 1)),${to}p" "$trace" | grep -o "baudrate=[0-9]* parity='.' data=[0-9] stop=[0-9]" | uniq
}

check() {
    local name=$1 why
    why=$("check_$name" 2>&1)
    if [[ $? == 0 ]]; then pass "$name" "$why"; else fail "$name" "$why"; fi
}

check_serial-rates() {
    steps_passed serial-rates || return 1
    local rates
    rates=$(programmed_rates serial-rates | tr '\n' ';')
    [[ $rates == *"baudrate=9600 parity='N' data=8 stop=1;"* ]] || { echo "no 9600 8N1 in the trace: $rates"; return 1; }
    [[ $rates == *"baudrate=19200 parity='N' data=8 stop=1;" ]] || { echo "19200 8N1 is not the last rate: $rates"; return 1; }
    echo "UART programmed: $rates"
}

# How long a scenario's programs ran in the guest, in ms.
took_ms() { awk -v n="$1" '$1 == "result" && $2 == "took" && $3 == n { t += $4 } END { print t + 0 }' "$results"; }

# A receipt's scenario: its bytes drawn as under `run`, and how long it ran.
receipt_matches() {
    local name=$1 link=$2 what
    steps_passed "$name" || return 1
    what=$(same_as_reference "$name" "$link" "$work/reference-$link") || { echo "$what"; return 1; }
    echo "$what; the receipt ran $(took_ms "$name") ms in the guest"
}

check_serial-receipt() { receipt_matches serial-receipt serial; }
check_parallel-receipt() { receipt_matches parallel-receipt parallel; }

# The guest's console during one scenario, and its result lines there.
scenario_console() { sed -n "/^@@ sync begin $1\$/,/^@@ sync end $1\$/p" "$work/run/console.log"; }
scenario_results() { scenario_console "$1" | sed -n 's/^@@ result //p'; }

# How many status requests (05 00) a capture holds.
status_requests() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | grep -o '05 00' | wc -l; }

# The printer's state the host set, and what the library decoded from the
# printer's reply over the line.
queries_answered() {
    local name=$1 link=$2 answers
    steps_passed "$name" || return 1
    answers=$(scenario_results "$name" | grep '^queries ')
    local expected=(
        "paper=out status=32" "paper=near-end status=5" "paper=ok status=24" "offline=yes status=9"
        "offline=no status=24" "drawer=open drawer=1" "drawer=closed drawer=2" "document=present document=1"
        "document=absent document=0" "presenter=holding presenter=2" "presenter=empty presenter=1")
    local case requests
    for case in "${expected[@]}"; do
        grep -qx "queries $case" <<<"$answers" ||
            { echo "expected $case, got: $(grep "^queries ${case%% *} " <<<"$answers" | cut -d' ' -f3)"; return 1; }
    done
    slice "$name" "$link" "$work/checks-$name.bin"
    requests=$(status_requests "$work/checks-$name.bin")
    ((requests >= ${#expected[@]})) || { echo "only $requests status requests reached the printer"; return 1; }
    echo "${#expected[@]} answers as set, $requests status requests (05 00) received"
}

check_serial-queries() { queries_answered serial-queries serial; }
check_usb-queries() { queries_answered usb-queries usb; }

# The guest waited about as long as the host held the line it waits on.
line_held() {
    local name=$1 model=$2 line=$3 waited seen held
    steps_passed "$name" || return 1
    waited=$(result_field "result line-wait model=$model held=$line " waited-ms)
    seen=$(result_field "result line-wait model=$model held=$line " seen-low-after-ms)
    held=$(grep -m1 "^release $line .* scenario=$name\$" "$results" | tr ' ' '\n' | sed -n 's/^held-ms=//p')
    [[ -n $waited && -n $held ]] || { echo "no measurement"; return 1; }
    ((seen >= 0)) || { echo "the guest never saw ${line^^} low"; return 1; }
    # The library polls every 100 ms; the rest is room for a slow emulation.
    ((waited >= hold_ms - 500 && waited <= held + 400)) ||
        { echo "waited ${waited} ms, host held ${line^^} low ${held} ms"; return 1; }
    echo "host held ${line^^} low ${held} ms; guest saw it low after ${seen} ms and waited ${waited} ms"
}

check_wait-dsr-thermal() { line_held wait-dsr-thermal 0 dsr; }
check_wait-cts-dot-matrix() { line_held wait-cts-dot-matrix 1 cts; }

check_wait-other-line() {
    steps_passed wait-other-line || return 1
    local model line waited low report=
    for model in 0 1; do
        line=$([[ $model == 0 ]] && echo cts || echo dsr)
        waited=$(result_field "result line-wait model=$model held=$line " waited-ms)
        low=$(result_field "result line-wait model=$model held=$line " "$line")
        [[ -n $waited ]] || { echo "no measurement for model $model"; return 1; }
        ((waited < 250)) || { echo "model $model waited $waited ms with only ${line^^} low"; return 1; }
        [[ $low == 0 ]] || { echo "model $model: ${line^^} was not low when the wait ended"; return 1; }
        report+="model $model, ${line^^} low: waited $waited ms; "
    done
    echo "${report%; }"
}

check_wait-for-good-sigterm() {
    steps_passed wait-for-good-sigterm || return 1
    local status ended
    status=$(result_field "result wait-for-good-sigterm" exit)
    ended=$(result_field "result wait-for-good-sigterm" ended-after-cs)
    [[ $(result_field "result wait-for-good-sigterm" waiting) == yes ]] || { echo "the program never waited"; return 1; }
    [[ $status == 99 ]] || { echo "exit status $status after SIGTERM, not 99"; return 1; }
    echo "SIGTERM ended the wait with status 99 after $((ended * 10)) ms; the port opened again;" \
        "the UART's MCR at release: $(grep -m1 "^release dsr .* scenario=wait-for-good-sigterm\$" "$results" | tr ' ' '\n' | sed -n 's/^mcr-at-release=//p')"
}

check_xoff-holds-write() {
    steps_passed xoff-holds-write || return 1
    local prefix="result xoff " during held took block hex
    [[ $(result_field "$prefix" xoff-seen) == 1 ]] || { echo "the guest's UART never received the XOFF"; return 1; }
    [[ $(result_field "$prefix" stopped) == 1 ]] || { echo "the guest could not wait for its tty to take the XOFF"; return 1; }
    during=$(result_field "xoff held-ms" bytes-during-hold)
    held=$(result_field "xoff held-ms" held-ms)
    took=$(result_field "$prefix" write-ms)
    [[ -n $during && -n $took ]] || { echo "no measurement"; return 1; }
    ((during == 0)) || { echo "$during bytes came through while XOFF held the line"; return 1; }
    ((took >= hold_ms - 500)) || { echo "the write took $took ms while XOFF held the line $held ms"; return 1; }
    # Nothing lost: the whole block arrived, in order.
    slice xoff-holds-write serial "$work/checks-xoff.bin"
    block=$(for ((i = 0; i < 512; i++)); do printf "\\x$(printf %02x $((65 + i % 26)))"; done | od -An -v -tx1 | tr -s ' \n' ' ')
    hex=$(od -An -v -tx1 "$work/checks-xoff.bin" | tr -s ' \n' ' ')
    [[ $hex == *"$block"* ]] || { echo "the 512-byte block did not arrive whole"; return 1; }
    echo "XOFF held the write ${held} ms: nothing came through, CommandTX returned after ${took} ms, all 512 bytes arrived after XON"
}

check_parallel-port() {
    steps_passed parallel-port || return 1
    local prefix="result parallel " status wait
    status=$(result_field "$prefix" status) wait=$(result_field "$prefix" wait-ms)
    [[ $(result_field "$prefix" open) == 1 && $(result_field "$prefix" close) == 1 ]] || { echo "open or close failed"; return 1; }
    [[ $status == 144 ]] || { echo "Read_Status gave $status, not 144 (QEMU's idle lines 0xD8)"; return 1; }
    ((wait < 250)) || { echo "the wait on idle lines took $wait ms"; return 1; }
    echo "opened through libieee1284 and ppdev in $(result_field "$prefix" open-ms) ms (ready wait included)," \
        "Read_Status 144, end-of-printing wait $wait ms, closed"
}

# ---- the checks of the USB-serial adapter --------------------------------------------

# One field of a scenario's result line that begins with PREFIX.
usb_field() { scenario_results "$1" | awk -v p="$2" 'index($0, p) == 1 { print; exit }' | tr ' ' '\n' | sed -n "s/^$3=//p"; }

check_usb-udev-rule() {
    steps_passed usb-udev-rule || return 1
    local listed rule
    [[ $(usb_field usb-udev-rule usb-udev-rule link) == ttyUSB0 ]] ||
        { echo "no link to ttyUSB0: $(scenario_results usb-udev-rule | grep '^usb-udev-rule ')"; return 1; }
    [[ $(usb_field usb-udev-rule usb-udev-rule node) == dialout:660 ]] ||
        { echo "the node is $(usb_field usb-udev-rule usb-udev-rule node), not group dialout, mode 0660"; return 1; }
    listed=$(scenario_results usb-udev-rule | sed -n 's/^usb-list //p')
    for part in "0403:6001" "serial number $adapter_serial" "driver ftdi_sio" "linked from /dev/ttyS-quenda"; do
        [[ $listed == *"$part"* ]] || { echo "quenda-setup list lacks \"$part\": $listed"; return 1; }
    done
    rule=$(scenario_console usb-udev-rule | grep '^SUBSYSTEM==')
    [[ $rule == *'ATTRS{serial}=="'$adapter_serial'"'* ]] || { echo "the rule is not by serial number: $rule"; return 1; }
    echo "udevd applied the rule of quenda-setup ($rule): /dev/ttyS-quenda -> ttyUSB0, group dialout, mode 0660;" \
        "quenda-setup list: $listed"
}

check_usb-group-access() {
    steps_passed usb-group-access || return 1
    local refused clerk outsider
    refused=$(scenario_results usb-group-access | grep -c '^open-close rate=0 open=0 ')
    [[ $(usb_field usb-group-access "usb-group-access outsider-open-exit" outsider-open-exit) == 1 && $refused == 1 ]] ||
        { echo "the user outside dialout was not refused: $(scenario_results usb-group-access | grep '^open-close')"; return 1; }
    clerk=$(scenario_results usb-group-access | sed -n 's/^usb-check clerk //p')
    outsider=$(scenario_results usb-group-access | sed -n 's/^usb-check outsider //p')
    [[ $clerk == "exit=0 clerk can open"* ]] || { echo "quenda-setup check for clerk: $clerk"; return 1; }
    [[ $outsider == "exit=1 "*"join group dialout"* ]] || { echo "quenda-setup check for outsider: $outsider"; return 1; }
    echo "clerk (in dialout) opened and closed the link, outsider's open was refused (InitializePort 0);" \
        "quenda-setup check told each: ${clerk#exit=0 } / ${outsider#exit=1 }"
}

# The adapter's requests in QEMU's trace: the FT232's divisor gives 115384 for 115200.
check_usb-rates() {
    steps_passed usb-rates || return 1
    local from to lines rates
    from=$(mark_of begin usb-rates trace) to=$(mark_of end usb-rates trace)
    lines=$(sed -n "$((from + 1)),${to}p" "$trace" | grep usb_serial_)
    rates=$(grep -o 'baud rate [0-9]*' <<<"$lines" | awk '{ print $3 }' | uniq | tr '\n' ' ')
    [[ $rates == "9600 19200 115384 " ]] || { echo "rates in the trace: $rates"; return 1; }
    grep -q 'parity N, data bits 8, stop bits 1' <<<"$lines" || { echo "no 8N1 in the trace"; return 1; }
    grep -q 'xon 0x11 xoff 0x13' <<<"$lines" && grep -q 'flow control 4' <<<"$lines" ||
        { echo "no XON/XOFF flow control in the trace"; return 1; }
    # FTDI_SIO_SET_MODEM_CTRL with DTR and RTS both set.
    grep -q 'got control 0x4001, value 0x303' <<<"$lines" || { echo "DTR and RTS were never raised"; return 1; }
    echo "adapter programmed: ${rates% } bit/s, 8N1, XON/XOFF (11/13), DTR and RTS raised"
}

# A receipt through the link: drawn as on the host, and byte for byte what the
# receipt sent through the 8250 port.
usb_receipt_matches() {
    local name=$1 what
    steps_passed "$name" || return 1
    what=$(same_as_reference "$name" usb "$work/reference-serial") || { echo "$what"; return 1; }
    slice serial-receipt serial "$work/checks-serial-receipt.bin" || { echo "no marks for serial-receipt"; return 1; }
    cmp -s "$work/checks-serial-receipt.bin" "$work/checks/$name/bytes.bin" ||
        { echo "the bytes differ from those of the 8250 port"; return 1; }
    echo "$what, the same bytes as through the 8250 port; the receipt ran $(took_ms "$name") ms in the guest"
}

check_usb-receipt() { usb_receipt_matches usb-receipt; }
check_usb-replug-receipt() { usb_receipt_matches usb-replug-receipt; }

check_usb-adapter-name() {
    steps_passed usb-adapter-name || return 1
    local answered requests
    [[ $(usb_field usb-adapter-name "usb-adapter-name open-exit" open-exit) == 1 ]] &&
        scenario_results usb-adapter-name | grep -q '^open-close rate=0 open=0 ' ||
        { echo "InitializePort took /dev/ttyUSB0"; return 1; }
    [[ $(usb_field usb-adapter-name "usb-adapter-name probe-exit" probe-exit) == 2 ]] || { echo "quenda-setup probe took /dev/ttyUSB0"; return 1; }
    answered=$(scenario_console usb-adapter-name | grep -c '^/dev/ttyS-quenda at [0-9]* bit/s: answered, all well (24)$')
    slice usb-adapter-name usb "$work/checks-usb-adapter-name.bin"
    requests=$(status_requests "$work/checks-usb-adapter-name.bin")
    ((answered == 8 && requests == 8)) || { echo "probe: $answered of 8 rates answered, $requests requests received"; return 1; }
    echo "/dev/ttyUSB0 refused by InitializePort and by quenda-setup probe; probe of the link: 8 rates answered all well," \
        "8 status requests received"
}

# An operation in progress when the adapter is pulled: the library's failure
# codes within a bound, the link gone, and back on the next plug.
unplugged() {
    local name=$1 after_replug=$2 what=$3 prefix=${1#usb-} failed calls
    steps_passed "$name" || return 1
    grep -q "^unplugged .* scenario=$name\$" "$results" || { echo "the host never unplugged the adapter"; return 1; }
    failed=$(usb_field "$name" "$prefix " failed-after-ms) calls=$(usb_field "$name" "$prefix " calls-before)
    [[ -n $failed ]] || { echo "no measurement"; return 1; }
    [[ $(usb_field "$name" "$prefix " failing-result) == 0 ]] || { echo "$what did not fail with 0"; return 1; }
    # Linux 6.1 (Debian 12) fails the call in progress some 20 ms after the
    # adapter goes; 6.12 (Debian 13) was seen taking 5.3 s for a status
    # reading. Either is a failure, not a hang: the bound is 10 s.
    ((failed < unplug_delay_ms + 10000)) || { echo "$what failed only ${failed} ms after the host's go"; return 1; }
    [[ $(usb_field "$name" "$prefix " format-after) == 0 && $(usb_field "$name" "$prefix " status-after) == 4294967294 ]] ||
        { echo "after the unplug: $(scenario_results "$name" | grep "^$prefix ")"; return 1; }
    [[ $(usb_field "$name" "$name link-after-unplug" link-after-unplug) == none ]] || { echo "the link outlived the adapter"; return 1; }
    [[ $(usb_field "$name" "$name link-after-replug" link-after-replug) == "$after_replug" ]] ||
        { echo "after the re-plug the link is $(usb_field "$name" "$name link-after-replug" link-after-replug), not $after_replug"; return 1; }
    echo "$calls calls succeeded, then $what failed with 0 ${failed} ms after the host's go (unplug ${unplug_delay_ms} ms after it);" \
        "then FormatTX 0, Read_Status -2, ClosePort $(usb_field "$name" "$prefix " close); link removed, back to $after_replug on re-plug"
}

check_usb-unplug-write() { unplugged usb-unplug-write ttyUSB1 "CommandTX"; }
check_usb-unplug-wait() { unplugged usb-unplug-wait ttyUSB0 "Read_Status (each one waits for its reply)"; }

boot_command() {
    arch= guest_build= host_build= work=
    while (($#)); do
        case $1 in
            --arch) arch=$2 ;;
            --guest-build) guest_build=$(cd "$2" && pwd) || exit 2 ;;
            --host-build) host_build=$(cd "$2" && pwd) || exit 2 ;;
            --work) mkdir -p "$2" && work=$(cd "$2" && pwd) ;;
            *) usage ;;
        esac
        shift 2
    done
    [[ $arch == amd64 || $arch == i386 ]] && [[ -n $guest_build && -n $host_build && -n $work ]] || usage
    verdicts=$work/verdicts
    : >"$verdicts"
    vp=$host_build/tools/virtual-printer/quenda-virtual-printer
    [[ -x $vp ]] || { give_up_all FAIL "no virtual printer at $vp"; exit 1; }
    local phase=$SECONDS
    prepare_guest || { give_up_all FAIL "the guest could not be prepared"; exit 1; }
    echo "guest prepared in $((SECONDS - phase)) s"
    phase=$SECONDS
    reference_runs || { give_up_all FAIL "the reference runs on the host failed"; exit 1; }
    echo "reference runs on the host in $((SECONDS - phase)) s"
    : >"$verdicts"
    if ! boot; then
        local name
        for name in "${scenarios[@]}"; do fail "$name" "the boot failed"; done
        cat "$verdicts"
        exit 1
    fi
    local name
    phase=$SECONDS
    for name in "${scenarios[@]}"; do
        if [[ -n $usb_skip && $name == usb-* ]]; then
            echo "$usb_skip_kind $name: $usb_skip" >>"$verdicts"
        else
            check "$name"
        fi
    done
    echo "checked in $((SECONDS - phase)) s"
    cat "$verdicts"
}

case ${1:-} in
    boot) shift; boot_command "$@" ;;
    scenarios) echo "${scenarios[*]}" ;;
    verdict) [[ $# == 4 && $2 == --work ]] || usage; verdict_command "$3" "$4" ;;
    *) usage ;;
esac
