#!/usr/bin/env bash
# Times Play on the real sound path: a private PulseAudio server whose null
# sink is the speaker, the sound probe playing through the card's SDL
# device, and parec reading the speaker's monitor in the probe itself, so
# one clock times the Play call and the first loud sample that reaches the
# monitor.  Measured after a long idle (the card's stream closed) and right
# after a Stop (the stream still open); then the probe's CPU use over 10 s
# of idle.  Figures, not a test: nothing here passes or fails on time.
#
# Usage: play_latency.sh SOUND_PROBE DRIVER_FILE [IDLE_SECONDS [ROUNDS]]
set -euo pipefail
probe=$(realpath "$1")
driver=$(realpath "$2")
idle=${3:-10}
rounds=${4:-5}

work=$(mktemp -d /tmp/corvane-latency-XXXXXX)
server_pid=
cleanup() {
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
# No loopback here: the probe's own parec asks the monitor for 1 ms, which
# keeps the null sink's blocks small.
cat > "$work/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native
load-module module-null-sink sink_name=speaker rate=48000
set-default-sink speaker
PA
pulseaudio -n -F "$work/server.pa" --exit-idle-time=-1 --daemonize=no --disallow-exit \
    --log-target=file:"$work/server.log" &
server_pid=$!
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
export SDL_AUDIODRIVER=pulseaudio
cd "$work"
cp "$driver" ct-voice.drv
# A square wave at full swing: its first sample is already loud.
sox -n -r 8000 -b 8 -e unsigned onset.voc synth 0.5 square 500 vol 0.9

echo "== Play to the speaker, $rounds rounds of $idle s idle"
"$probe" latency onset.voc "$idle" "$rounds"
echo "== CPU while idle, and the server's streams"
"$probe" idle onset.voc 10
