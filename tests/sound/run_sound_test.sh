#!/usr/bin/env bash
# The real sound path: a private PulseAudio server whose null sink is the
# speaker, and a second null sink fed with a tone behind a remapped source
# as the microphone.  The probe plays a 440 Hz VOC that sox wrote through
# the card's SDL device while parec captures the speaker's monitor; then it
# records from the microphone.  Frequencies must be within 1%, the tone's
# length and the recording's rate within 2%.  Runs as root without sound
# hardware; the server goes when the script ends.
#
# Usage: run_sound_test.sh SOUND_PROBE DRIVER_FILE
set -euo pipefail
probe=$1
driver=$2

for tool in pulseaudio pactl parec paplay sox; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (bash scripts/setup.sh test installs it)"
        exit 77
    fi
done

work=$(mktemp -d /tmp/corvane-sound-XXXXXX)
server_pid=
cleanup() {
    local pids
    pids=$(jobs -p)
    [[ -n $pids ]] && kill $pids 2>/dev/null || true
    if [[ -n $server_pid ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/run HOME=$work/home
mkdir -p "$XDG_RUNTIME_DIR/pulse" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER
cat > "$work/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native
load-module module-null-sink sink_name=speaker rate=48000
load-module module-null-sink sink_name=tone_in rate=48000
load-module module-remap-source source_name=microphone master=tone_in.monitor
load-module module-null-sink sink_name=drain rate=48000
load-module module-loopback source=speaker.monitor sink=drain latency_msec=10
load-module module-loopback source=tone_in.monitor sink=drain latency_msec=10
set-default-sink speaker
set-default-source microphone
PA
pulseaudio -n -F "$work/server.pa" --exit-idle-time=-1 --daemonize=no --disallow-exit \
    --log-target=file:"$work/server.log" &
server_pid=$!
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
    echo "the private sound server did not start:"
    cat "$work/server.log"
    exit 1
fi
# An idle null sink renders in 2-second blocks until the loopbacks take
# hold: one short capture from each monitor gets past that.
for monitor in speaker.monitor tone_in.monitor; do
    timeout 3 parec -d "$monitor" --raw >/dev/null 2>&1 || true
done

export SDL_AUDIODRIVER=pulseaudio
# In sanitizer builds: the sound library's own leaks are not ours.
printf 'leak:libpulse\n' > "$work/leaks.supp"
export LSAN_OPTIONS="suppressions=$work/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$work"
cp "$driver" ct-voice.drv

echo "== playing 2 s of 440 Hz at 8000 Hz"
sox -n -r 8000 -b 8 -e unsigned tone.voc synth 2 sine 440 vol 0.7
parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 > played.s16 &
capture_pid=$!
sleep 0.5
"$probe" play tone.voc
sleep 0.3
kill "$capture_pid"
wait "$capture_pid" 2>/dev/null || true
"$probe" tone played.s16 48000 440 2.0

echo "== recording 4 s at 8000 Hz from a microphone hearing 1000 Hz"
sox -n -r 48000 -c 1 -b 16 feed.wav synth 30 sine 1000 vol 0.5
paplay -d tone_in feed.wav &
feed_pid=$!
sleep 0.5
"$probe" record 8000 4 recorded.u8
kill "$feed_pid" 2>/dev/null || true
"$probe" recorded recorded.u8 8000 1000
echo "the real sound path plays and records"
