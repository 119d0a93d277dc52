# A private CUPS server: its own configuration, spool, cache, state, logs
# and program folders under one directory, on a unix socket and a loopback
# port. Sourced by the CUPS tests; never touches the machine's own CUPS.
#
#   make_cups_tree DIR PORT MODE:BACKEND...   the tree, with these programs in its backend folder
#   start_cupsd DIR                      starts it, waits until it answers
#   stop_cupsd DIR [SIGNAL]              ends it (SIGTERM), or kills it with SIGNAL

fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

# Polls COMMAND every tenth of a second, for at most SECONDS.
wait_for() {
    local seconds=$1 tries
    shift
    for ((tries = seconds * 10; tries > 0; tries--)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# A loopback port no one listens on now.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

make_cups_tree() {
    local dir=$1 port=$2
    shift 2
    mkdir -p "$dir"/{conf/ppd,spool/tmp,cache,state,log,bin/backend,bin/filter,data/model}
    cat >"$dir/conf/cupsd.conf" <<CONF
Listen $dir/cups.sock
Listen 127.0.0.1:$port
LogLevel debug
MaxLogSize 0
Browsing Off
BrowseLocalProtocols none
DefaultShared Yes
WebInterface No
# Every change of a job is on disk at once: a job survives kill -9.
DirtyCleanInterval 0
JobRetryInterval 1
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
ServerBin $dir/bin
DataDir $dir/data
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/spool/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice No
User lp
Group lp
SystemGroup root
CONF
    # CUPS's own helpers and MIME rules; the backends named, and no others.
    ln -s /usr/lib/cups/daemon "$dir/bin/daemon"
    ln -s /usr/share/cups/mime "$dir/data/mime"
    local backend
    for backend in "$@"; do install -m "${backend%%:*}" "${backend#*:}" "$dir/bin/backend/"; done
    chmod 0755 "$dir" "$dir/bin" "$dir/data"
}

# lpstat -r ends with 0 whether or not the server answers.
cupsd_answers() { [[ $(lpstat -h "$1/cups.sock" -r 2>/dev/null) == "scheduler is running" ]]; }

# cupsd dies with the shell that started it, should that be killed.
start_cupsd() {
    local dir=$1
    setpriv --pdeathsig KILL cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" &
    echo $! >"$dir/cupsd.started"
    wait_for 20 cupsd_answers "$dir" || fail "cupsd in $dir did not start: $(tail -5 "$dir/log/error_log")"
}

# The machine as the package leaves it: lp in the group that owns the serial
# ports, the port that group's. Only in this private mount namespace.
set_up_port_groups() {
    local group=$1
    sed 's/^\(dialout:[^:]*:[^:]*:\)\(.*\)$/\1\2,lp/; s/^\(dialout:[^:]*:[^:]*:\),lp$/\1lp/' /etc/group >"$group"
    mount --bind "$group" /etc/group
    chgrp dialout /dev/ttyS0 && chmod 0660 /dev/ttyS0
}

stop_cupsd() {
    local dir=$1 signal=${2:-TERM} pid
    pid=$(cat "$dir/cupsd.started")
    kill -s "$signal" "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
