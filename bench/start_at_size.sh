#!/usr/bin/env bash
# Start and peak memory of Corvane against the barest Qt program (one
# maximised window, a menu bar, a painted client area: bench/bare_qt
# --bare), by turns, on a private Xvfb of one size with openbox as the
# window manager.  Each start is timed from just before it to the last
# drawing it reports before PAINT_QUIET_MS of quiet (the settled first
# drawing: a program that paints before the window manager frames it and
# again after is timed to the second), and its VmHWM is read a second after
# its first drawing.  Both programs write the wall clock of each drawing
# (CORVANE_REPORT_FIRST_PAINT).  Prints, per pair, "corvane_us corvane_kb
# bare_us bare_kb".
#
# Usage: bench/start_at_size.sh BUILD_DIR WIDTHxHEIGHT PAIRS
# Runs within bench/run_all.sh's sound server and session bus (PULSE_SERVER
# and DBUS_SESSION_BUS_ADDRESS set), from a directory holding the driver.
set -euo pipefail
build=$(realpath "$1")
size=$2
pairs=$3
quiet_ms=${PAINT_QUIET_MS:-300}
here=$(realpath "$(dirname "${BASH_SOURCE[0]}")")
start_dir=$PWD

tools=(openbox xprop)
pid_vars="program_pid wm_pid"
program_pid= wm_pid=
export XVFB_SCREEN=${size}x24
source "$here/../tests/real_window/xvfb_session.sh"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
export CORVANE_REPORT_FIRST_PAINT=1
cd "$start_dir"

# One start: microseconds to the settled drawing, and the peak resident
# memory in KB a second after the first.
one_start() {
    local log=$work/run.log start first last count seen quiet_since now
    : >"$log"
    start=$(date +%s%N)
    "$@" 2>"$log" >/dev/null &
    program_pid=$!
    for _ in $(seq 2500); do
        grep -q '^first-paint ' "$log" && break
        sleep 0.002
    done
    first=$(sed -nE 's/^first-paint ([0-9]+)$/\1/p' "$log")
    [[ -n $first ]] || fail "no drawing from $*"
    # The drawings until PAINT_QUIET_MS pass without one.
    seen=0 quiet_since=$(date +%s%N)
    while :; do
        count=$(grep -c '^paint ' "$log" || true)
        now=$(date +%s%N)
        if ((count != seen)); then
            seen=$count quiet_since=$now
        elif (((now - quiet_since) / 1000000 >= quiet_ms)); then
            break
        fi
        sleep 0.005
    done
    last=$(sed -nE 's/^paint ([0-9]+)$/\1/p' "$log" | tail -1)
    # A second after the first drawing, as a user would look.
    now=$(date +%s%N)
    local wait_ms=$((1000 - (now - first) / 1000000))
    ((wait_ms > 0)) && sleep "$(awk -v m="$wait_ms" 'BEGIN { printf "%.3f", m / 1000 }')"
    local hwm
    hwm=$(awk '/^VmHWM:/ { print $2 }' /proc/"$program_pid"/status)
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    echo "$(((last - start) / 1000)) $hwm"
}

corvane=("$build/corvane")
bare=("$build/bench/bare_qt" --bare)
one_start "${corvane[@]}" >/dev/null  # warm the caches
one_start "${bare[@]}" >/dev/null
for i in $(seq "$pairs"); do
    # By turns, and which goes first alternates, so a change in the
    # machine's load falls on both alike.
    if ((i % 2)); then
        c=$(one_start "${corvane[@]}")
        b=$(one_start "${bare[@]}")
    else
        b=$(one_start "${bare[@]}")
        c=$(one_start "${corvane[@]}")
    fi
    echo "$c $b"
done
