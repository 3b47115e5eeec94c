#!/usr/bin/env bash
# The sound server stops while the program plays, and while it records: a
# private sound server is killed under the probe (fault_probe.cpp says
# what it checks).  Runs as root without sound hardware.
#
# Usage: run_server_gone_test.sh FAULT_PROBE DRIVER_FILE
set -euo pipefail
probe=$1
driver=$2

work=$(mktemp -d /tmp/corvane-server-gone-XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../real_window/sound_session.sh"
cleanup() {
    sound_session_stop
    rm -rf "$work"
}
trap cleanup EXIT

cd "$work"
cp "$driver" ct-voice.drv
sox -n -r 8000 -b 8 -e unsigned long.voc synth 6 sine 440 vol 0.7

for mode in server-gone input-gone; do
    echo "== $mode"
    sound_session_start "$work/$mode"
    if [[ $mode == server-gone ]]; then
        "$probe" server-gone long.voc "$sound_server_pid"
    else
        "$probe" input-gone "$sound_server_pid"
    fi
    sound_session_stop
done
echo "the program outlives its sound server"
