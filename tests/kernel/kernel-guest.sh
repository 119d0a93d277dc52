#!/usr/bin/env bash
# The library on the kernel's own drivers: boots Debian's kernel in QEMU
# (software emulation) with an initramfs of busybox, the parport modules of the
# same kernel package, the project's libquenda.so.1 and its guest programs,
# and checks every scenario on the host, through the virtual printer's
# transcript and the bytes it received on its serial and parallel sockets.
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
    dpkg-deb --fsys-tarfile "$deb_kernel" | tar -x -C "$extract" --wildcards "./boot/vmlinuz-$abi" \
        "*/modules/$abi/kernel/drivers/parport/parport.ko*" \
        "*/modules/$abi/kernel/drivers/parport/parport_pc.ko*" \
        "*/modules/$abi/kernel/drivers/char/ppdev.ko*" || return 1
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
    # The static busybox of the guest packs its own initramfs.
    (cd "$root" && find . | "$busybox" cpio -o -H newc 2>/dev/null) >"$work/initramfs.cpio"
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

# Until neither capture has grown for a tenth of a second.
settle() {
    local a b c d tries=0
    while ((tries++ < 30)); do
        a=$(size_of "$serial_bytes") b=$(size_of "$parallel_bytes")
        sleep 0.1
        c=$(size_of "$serial_bytes") d=$(size_of "$parallel_bytes")
        [[ $a == "$c" && $b == "$d" ]] && return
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
            echo "$what serial=$(size_of "$serial_bytes") parallel=$(size_of "$parallel_bytes") trace=$(lines_of "$trace")" >>"$marks"
            ;;
        set\ *) "$vp" set --control "$sockets/control.sock" "${what#set }" >/dev/null || echo "set refused: $what" >>"$results" ;;
        hold\ *) hold_line "${what#hold }" ;;
        release) release_line ;;
        xoff) xoff ;;
        xoff-stopped) xoff_stopped ;;
        xoff-done) xon ;;
        *) echo "unknown sync: $what" >>"$results" ;;
    esac
    printf 'go\n' >&"$console_in"
}

boot() {
    local run=$work/run
    rm -rf "$run" "$work/printer"
    mkdir -p "$run"
    sockets=$run/sockets
    serial_bytes=$work/printer/serial-bytes.bin parallel_bytes=$work/printer/parallel-bytes.bin
    trace=$run/qemu-trace.log marks=$run/marks results=$run/results
    : >"$marks"
    : >"$results"
    "$vp" serve --sockets "$sockets" --out "$work/printer" --until-hangup >"$run/printer.log" 2>&1 &
    printer_pid=$!
    local tries=0
    until grep -q '^serving' "$run/printer.log" 2>/dev/null; do
        ((tries++ < 100)) && kill -0 $printer_pid 2>/dev/null || { cat "$run/printer.log"; return 1; }
        sleep 0.05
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
        -chardev pipe,id=monitor,path="$run/monitor" -mon chardev=monitor,mode=readline \
        -device isa-debug-exit,iobase=0xf4,iosize=0x04 \
        -trace serial_update_parameters -D "$trace" >"$run/qemu.log" 2>&1 &
    qemu_pid=$!

    local pending= chunk line finished=0 wait_s status now
    while :; do
        now=$(now_ms)
        ((release_at && now >= release_at)) && release_line
        ((xon_at && now >= xon_at)) && xon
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
    while kill -0 $printer_pid 2>/dev/null && ((waited++ < 100)); do sleep 0.1; done
    kill $printer_pid 2>/dev/null
    wait $printer_pid
    local printer_status=$?
    exec {console_in}>&- {console_out}<&- {monitor_in}>&- {monitor_out}<&-
    if ((!finished)); then
        fail boot "the guest stopped before its last scenario (see $run/console.log, $run/qemu.log)"
        return 1
    fi
    if ((printer_status != 0)); then
        fail boot "the virtual printer ended with status $printer_status (see $run/printer.log)"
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

# The bytes a link brought during a scenario, into FILE.
slice() {
    local name=$1 link=$2 out=$3 from to
    from=$(mark_of begin "$name" "$link") to=$(mark_of end "$name" "$link")
    [[ -n $from && -n $to ]] || return 1
    tail -c +$((from + 1)) "$work/printer/$link-bytes.bin" | head -c $((to - from)) >"$out"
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

# The printer's state the host set, and what the library decoded from the
# printer's reply over the UART.
check_serial-queries() {
    steps_passed serial-queries || return 1
    local expected=(
        "paper=out status=32" "paper=near-end status=5" "paper=ok status=24" "offline=yes status=9"
        "offline=no status=24" "drawer=open drawer=1" "drawer=closed drawer=2" "document=present document=1"
        "document=absent document=0" "presenter=holding presenter=2" "presenter=empty presenter=1")
    local case requests
    for case in "${expected[@]}"; do
        grep -qx "result queries $case" "$results" ||
            { echo "expected $case, got: $(grep "^result queries ${case%% *} " "$results" | cut -d' ' -f4)"; return 1; }
    done
    slice serial-queries serial "$work/checks-queries.bin"
    requests=$(od -An -v -tx1 "$work/checks-queries.bin" | tr -s ' \n' ' ' | grep -o '05 00' | wc -l)
    ((requests >= ${#expected[@]})) || { echo "only $requests status requests reached the printer"; return 1; }
    echo "${#expected[@]} answers as set, $requests status requests (05 00) received"
}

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
    for name in "${scenarios[@]}"; do check "$name"; done
    echo "checked in $((SECONDS - phase)) s"
    cat "$verdicts"
}

case ${1:-} in
    boot) shift; boot_command "$@" ;;
    scenarios) echo "${scenarios[*]}" ;;
    verdict) [[ $# == 4 && $2 == --work ]] || usage; verdict_command "$3" "$4" ;;
    *) usage ;;
esac
