#!/usr/bin/env bash
# The sound server stops while the program plays, and while it records: a
# private PulseAudio server is killed under the probe (fault_probe.cpp says
# what it checks).  Runs as root without sound hardware.
#
# Usage: run_server_gone_test.sh FAULT_PROBE DRIVER_FILE
set -euo pipefail
probe=$1
driver=$2

work=$(mktemp -d /tmp/corvane-server-gone-XXXXXX)
server_pid=
cleanup() {
    if [[ -n $server_pid ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../real_window/sound_session.sh"
cd "$work"
cp "$driver" ct-voice.drv
sox -n -r 8000 -b 8 -e unsigned long.voc synth 6 sine 440 vol 0.7

for mode in server-gone input-gone; do
    echo "== $mode"
    sound_session_start "$work/$mode"
    server_pid=$sound_server_pid
    if [[ $mode == server-gone ]]; then
        "$probe" server-gone long.voc "$server_pid"
    else
        "$probe" input-gone "$server_pid"
    fi
    wait "$server_pid" 2>/dev/null || true
    server_pid=
done
echo "the program outlives its sound server"
