#!/usr/bin/env bash
# The real sound path: a private sound server whose null sink is the
# speaker, and a second null sink fed with a tone behind a remapped source
# as the microphone (CORVANE_SOUND_SERVER picks PulseAudio or PipeWire).
# The probe plays a 440 Hz VOC that sox wrote through the card's device
# while parec captures the speaker's monitor, and a sweep whose capture
# must match sox's own decoding (correlation 0.99); plays and stops a file
# whose endless loop rounds to nothing; records 4 s from the microphone,
# which must hold the tone in 97% of its samples and fill in its own
# length within 1%; and 5 s after a voice ends or is stopped the server
# must list no stream of ours.  Frequencies must be within 1%, the tone's
# length within 2%.  Runs as root without sound hardware; the server goes
# when the script ends.
#
# Usage: run_sound_test.sh SOUND_PROBE DRIVER_FILE
set -euo pipefail
probe=$1
driver=$2

work=$(mktemp -d /tmp/corvane-sound-XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../real_window/sound_session.sh"
cleanup() {
    local pids
    pids=$(jobs -p)
    [[ -n $pids ]] && kill $pids 2>/dev/null || true
    sound_session_stop
    rm -rf "$work"
}
trap cleanup EXIT

sound_session_start "$work"
cd "$work"
cp "$driver" ct-voice.drv

# What Play put out at the speaker, as 48 kHz mono: parec from its monitor
# while the probe plays FILE.  Usage: capture_play FILE OUT.s16
capture_play() {
    parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 > "$2" &
    local capture_pid=$!
    sleep 0.5
    "$probe" play "$1"
    sleep 0.3
    kill "$capture_pid"
    wait "$capture_pid" 2>/dev/null || true
}

echo "== playing 2 s of 440 Hz at 8000 Hz"
sox -n -r 8000 -b 8 -e unsigned tone.voc synth 2 sine 440 vol 0.7
capture_play tone.voc played.s16
"$probe" tone played.s16 48000 440 2.0

echo "== playing a 1.5 s sweep at 11025 Hz: the speaker gets the voice's own samples"
sox -n -r 11025 -b 8 -e unsigned sweep.voc synth 1.5 sine 200-4000 vol 0.8
# sox's own decoding, brought to the speaker's rate, is the reference.
sox sweep.voc -t raw -e signed -b 16 -c 1 -r 48000 reference.s16
capture_play sweep.voc swept.s16
"$probe" matches swept.s16 48000 reference.s16

echo "== an endless loop that comes to no frame at the device's rate stops on Stop"
bash "$(dirname "${BASH_SOURCE[0]}")/run_endless_loop_stop.sh" "$probe" "$driver"

echo "== recording 4 s at 8000 Hz from a microphone hearing 1000 Hz"
sox -n -r 48000 -c 1 -b 16 feed.wav synth 30 sine 1000 vol 0.5
paplay -d tone_in feed.wav &
feed_pid=$!
sleep 0.5
"$probe" record 8000 4 recorded.u8
kill "$feed_pid" 2>/dev/null || true
wait "$feed_pid" 2>/dev/null || true
"$probe" recorded recorded.u8 8000 1000

echo "== no stream of ours at the server 5 s after the last sound"
sox -n -r 8000 -b 8 -e unsigned short.voc synth 0.5 sine 440 vol 0.7
"$probe" idle short.voc 1
echo "the real sound path plays and records"
