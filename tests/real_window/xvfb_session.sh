# Shared by the real-window tests (sourced, not run): a work directory, a
# private Xvfb, failure output, and helpers to wait on the Qt host's
# inventory and to measure screenshots.
#
# Before sourcing: `tools` (the commands the test needs besides these) and
# `pid_vars` (the names of the variables holding the test's own process
# ids, killed at exit); XVFB_SCREEN, the screen (1024x768x24 unless set).
# After it: $work, $DISPLAY and XDG_RUNTIME_DIR set.

for tool in Xvfb xdpyinfo convert "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (bash scripts/setup.sh test installs it)"; exit 1; }
done

work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
xvfb_pid=
session_bus_pid=
cleanup() {
    local name
    for name in $pid_vars xvfb_pid session_bus_pid; do
        [[ -n ${!name:-} ]] && kill "${!name}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    local file
    for file in "$work"/inventory* "$work"/*.log; do
        [[ -f $file ]] && { echo "--- ${file##*/}:"; cat "$file"; }
    done
    exit 1
}

# A desktop session has a message bus.  Without one, Qt's accessibility
# bridge forks a bus launcher at each start, from a process whose threads
# run already; under the sanitizers that child can hang before it execs,
# and the window never comes.  A private bus that starts no services
# stands in for the session's (a screen reader's test brings its own).
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
    command -v dbus-daemon >/dev/null || { echo "FAIL: dbus-daemon is not installed (bash scripts/setup.sh test installs it)"; exit 1; }
    source "$(dirname "${BASH_SOURCE[0]}")/session_bus.sh"
    private_bus_conf "$work/session_bus.conf" "$work/session_bus"
    dbus-daemon --config-file="$work/session_bus.conf" --nofork --nopidfile >"$work/session_bus.log" 2>&1 &
    session_bus_pid=$!
    for _ in $(seq 100); do
        [[ -S $work/session_bus ]] && break
        kill -0 "$session_bus_pid" 2>/dev/null || fail "the session bus did not start"
        sleep 0.05
    done
    [[ -S $work/session_bus ]] || fail "the session bus did not start"
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session_bus
fi

# Xvfb picks a display number nobody uses and tells it on a descriptor, so
# tests running side by side never race for one.
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
done
display=:$(head -1 "$work/display")
[[ $display =~ ^:[0-9]+$ ]] || fail "Xvfb told no display number"
for _ in $(seq 100); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
DISPLAY=$display xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not come up on $display"
export DISPLAY=$display XDG_RUNTIME_DIR=$work/runtime

# Waits until FILE has a line matching PATTERN.
wait_for() {
    local file=$1 pattern=$2
    for _ in $(seq 150); do
        [[ -f $file ]] && grep -qE -- "$pattern" "$file" && return 0
        sleep 0.1
    done
    fail "nothing like '$pattern' in ${file##*/}"
}
# The mean brightness (0 black to 1 white) and the darkest pixel of a part
# of a screenshot: FILE X Y WIDTH HEIGHT.
mean() { convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[fx:mean]' info:; }
darkest() { convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[fx:minima]' info:; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
# Starts openbox ($wm_pid) and waits until it has taken the screen.
start_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "openbox did not take the screen"
}
# Sends the window manager's close request ($close_request names the tool)
# to WINDOW and waits until PID, the program, has ended with status 0.
close_and_wait() {
    local window=$1 pid=$2 status=0
    "$close_request" "$window" || fail "could not send the close request"
    timeout 10 tail --pid="$pid" -f /dev/null || fail "the program did not end on the close request"
    wait "$pid" || status=$?
    ((status == 0)) || fail "the program ended with $status"
}
