# A private CUPS server: its own configuration, spool, cache, state, logs
# and program folders under one directory, on a unix socket and a loopback
# port. Sourced by the CUPS tests; never touches the machine's own CUPS.
#
#   make_cups_tree DIR PORT BACKEND...   the tree; BACKEND: programs for its backend folder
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
    for backend in "$@"; do install -m 0755 "$backend" "$dir/bin/backend/"; done
    chmod 0755 "$dir" "$dir/bin" "$dir/data"
}

start_cupsd() {
    local dir=$1
    cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" &
    echo $! >"$dir/cupsd.started"
    wait_for 20 lpstat -h "$dir/cups.sock" -r || fail "cupsd in $dir did not start: $(tail -5 "$dir/log/error_log")"
}

stop_cupsd() {
    local dir=$1 signal=${2:-TERM} pid
    pid=$(cat "$dir/cupsd.started")
    kill -s "$signal" "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
