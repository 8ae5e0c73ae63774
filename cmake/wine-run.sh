#!/usr/bin/env bash
# Runs a Windows program under 32-bit Wine in a private prefix of the build
# tree, or manages that prefix's server.
#
#   wine-run.sh STATE_DIR --start     create the prefix if needed, start a
#                                     persistent server and warm it up
#   wine-run.sh STATE_DIR --stop      stop the server
#   wine-run.sh STATE_DIR PROGRAM [ARGS...]
#
# Without a persistent, warmed-up server every program waits for the server
# to go away, and Wine's background processes hold the caller's output pipe
# (ctest then hangs). A program run before --start starts the server itself.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 STATE_DIR --start | --stop | PROGRAM [ARGS...]" >&2
    exit 2
fi

# One prefix and one server per build tree, however the path is spelled.
state_dir=$(realpath -m "$1")
shift
mkdir -p "$state_dir/tmp"
export WINEPREFIX="$state_dir/prefix"
export TMPDIR="$state_dir/tmp"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export WINEARCH=win32
log="$state_dir/server.log"

# The server that wineboot leaves behind is not a persistent one: let it
# finish, so that ours can start.
create_prefix() {
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        wineboot -i </dev/null >>"$log" 2>&1 9>&-
        wineserver -w </dev/null >>"$log" 2>&1 9>&-
    fi
}

# The server and the processes it starts must not inherit our standard
# streams, so everything here goes to the log. It lingers for five idle
# minutes, so that a server started by a lone test program (or by ctest's
# test discovery) still goes away when no --stop follows.
start_server() {
    local status=0
    wineserver -p300 </dev/null >>"$log" 2>&1 9>&- || status=$?
    case $status in
    0) wine wineboot </dev/null >>"$log" 2>&1 9>&- ;;
    2) ;;  # already running, and warmed up when it started
    *) return "$status" ;;
    esac
}

# Concurrent test programs may all find the prefix missing. Nothing started
# under the lock may keep descriptor 9, or the lock would outlive us.
with_lock() {
    exec 9>"$state_dir/lock"
    flock 9
    "$@"
    exec 9>&-
}

prepare() {
    create_prefix
    start_server
}

case "$1" in
--start)
    with_lock create_prefix
    with_lock start_server
    ;;
--stop)
    if [[ -d "$WINEPREFIX" ]]; then
        wineserver -k </dev/null >>"$log" 2>&1 || true
        wineserver -w </dev/null >>"$log" 2>&1 || true
    fi
    ;;
*)
    with_lock prepare
    # Wine turns a crash of the Windows program into an exception and exit
    # status 5 (0xC0000005), so a wine process killed by SIGSEGV (139) died
    # in Wine's own code. 32-bit Wine 8 does that now and then at exit when
    # the program leaves a thread blocked in a wait, as GoogleTest's
    # thread-local watcher is after a skip, a failure or a trace: a program
    # that only starts one such thread and returns crashed 13 times in 1800
    # runs here, with only Wine and libc frames in the core. Run it once more.
    status=0
    wine "$@" || status=$?
    if [[ $status -eq 139 ]]; then
        echo "wine-run.sh: Wine itself died of SIGSEGV; running $1 once more" >&2
        exec wine "$@"
    fi
    exit "$status"
    ;;
esac
