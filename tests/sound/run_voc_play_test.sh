#!/usr/bin/env bash
# corvane-voc play, heard at a private sound server's speaker
# (CORVANE_SOUND_SERVER picks PulseAudio or PipeWire): a 440 Hz tone sox
# wrote plays as that tone for its length; the demo voice (a silence and a
# repeat block among its voice blocks) and a voice over 64 KB at two rates
# are heard as the samples corvane-voc wav writes for them (correlation
# 0.99); two files on one command line play one after the other;
# Ctrl+C on an endless loop ends the program at once with status 130,
# leaving no stream at the server and nothing more heard at the speaker,
# and SIGTERM, SIGHUP and SIGQUIT end it so too; a voice plays from
# standard input.
# Runs as root without sound hardware; the server goes when the script
# ends.
#
# Usage: run_voc_play_test.sh CORVANE_VOC SOUND_PROBE DEMO_VOICE
set -euo pipefail
tool=$(realpath "${1:?usage: run_voc_play_test.sh CORVANE_VOC SOUND_PROBE DEMO_VOICE}")
probe=$(realpath "${2:?}")
demo=$(realpath "${3:?}")

work=$(mktemp -d /tmp/corvane-voc-play-XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../real_window/sound_session.sh"
capture_pid=
player_pid=
cleanup() {
    local pid
    for pid in $capture_pid $player_pid; do
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    sound_session_stop
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

sound_session_start "$work/sound"
cd "$work"

capture_start() {
    parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 --latency-msec=10 >"$1" &
    capture_pid=$!
    sleep 0.5
}
capture_stop() {
    sleep 0.3
    kill "$capture_pid"
    wait "$capture_pid" 2>/dev/null || true
    capture_pid=
}
# The loudest sample of a capture, as a fraction of full scale.
peak() {
    sox -t raw -r 48000 -e signed -b 16 -c 1 "$1" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'
}
# The playback streams of ours the server holds (the session's loopbacks
# are streams too).
streams() { pactl list sink-inputs | grep -c 'application.name = "Corvane"' || true; }
# What corvane-voc wav writes for FILE, as the probe's mono 48 kHz reference.
reference() {
    "$tool" wav "$1" "$2.wav" --rate 48000 --format f32
    sox "$2.wav" -t raw -e signed -b 16 -c 1 -r 48000 "$2"
}

echo "== 2 s of 440 Hz at 8000 Hz"
sox -n -r 8000 -b 8 -e unsigned tone.voc synth 2 sine 440 vol 0.7
capture_start tone.s16
"$tool" play tone.voc >play.log || fail "play ended with $?: $(cat play.log)"
capture_stop
"$probe" tone tone.s16 48000 440 2.0 || fail "the speaker did not hear the tone"

echo "== the demo voice: voice, text, silence, a repeat block and voice"
reference "$demo" demo.ref.s16
capture_start demo.s16
"$tool" play "$demo" >play.log || fail "play ended with $?"
capture_stop
"$probe" matches demo.s16 48000 demo.ref.s16 || fail "what the speaker heard is not the demo voice"

echo "== over 64 KB at two rates, then a short tone on the same command line"
sox -n -r 8000 -b 8 -e unsigned first.raw synth 1.5 sine 300-2500 vol 0.8
sox -n -r 43478 -b 8 -e unsigned second.raw synth 1.3 sine 2500-300 vol 0.8
voice_block() {  # TIME_CONSTANT SAMPLES.raw
    local n=$(($(stat -c %s "$2") + 2))
    printf "\\x01\\x$(printf %02x $((n & 255)))\\x$(printf %02x $(((n >> 8) & 255)))\\x$(printf %02x $((n >> 16)))"
    printf "\\x$(printf %02x "$1")\\x00"
    cat "$2"
}
{
    printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'
    voice_block 131 first.raw
    voice_block 233 second.raw
    printf '\x00'
} >large.voc
size=$(stat -c %s large.voc)
((size > 65535)) || fail "large.voc is only $size bytes"
reference large.voc large.ref.s16
sox -n -r 8000 -b 8 -e unsigned short.voc synth 0.3 sine 1000 vol 0.5
# Measured here, PipeWire's null sink heard this sweep out of line in 2 of
# about 25 runs on a busy machine (correlation 0.85 and 0.2), PulseAudio's
# never: a second hearing tells such a run from a voice played wrong,
# which fails both.
for attempt in 1 2; do
    capture_start both.s16
    "$tool" play large.voc short.voc >play.log || fail "play ended with $?"
    capture_stop
    grep -q '^large.voc: ' play.log && grep -q '^short.voc: 0.3 s$' play.log || fail "play did not tell both files: $(cat play.log)"
    "$probe" matches both.s16 48000 large.ref.s16 && break
    ((attempt == 1)) || fail "what the speaker heard is not the large voice, twice"
    echo "heard out of line once; once more"
done
# The short tone's 1000 Hz after it: its own stream, played to its end.
sox -t raw -r 48000 -e signed -b 16 -c 1 both.s16 -t raw tail.s16 trim 3.3
tail_peak=$(peak tail.s16)
awk -v p="$tail_peak" 'BEGIN { exit !(p > 0.3) }' || fail "the second file was not heard (peak $tail_peak)"

echo "== Ctrl+C on an endless loop"
sox -n -r 8000 -b 8 -e unsigned loop.raw synth 1 sine 600 vol 0.7
{
    printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'
    printf '\x06\x02\x00\x00\xff\xff'
    voice_block 131 loop.raw
    printf '\x07\x00\x00\x00\x00'
} >endless.voc
capture_start endless.s16
# Started in its own process group, as a shell's foreground job, so the
# signal goes to it as Ctrl+C's does.
setsid "$tool" play endless.voc >endless.log 2>&1 &
player_pid=$!
sleep 2.5
capture_stop
loud=$(peak endless.s16)
awk -v p="$loud" 'BEGIN { exit !(p > 0.3) }' || fail "the endless loop was not heard while it played (peak $loud)"
(($(streams) == 1)) || fail "the server lists $(streams) streams while it plays"
started=$(date +%s%N)
kill -INT "$player_pid"
# A watchdog ends it if Ctrl+C does not; its status then is not 130.
(sleep 2; kill -KILL "$player_pid" 2>/dev/null) &
watchdog_pid=$!
status=0
wait "$player_pid" || status=$?
ended_ms=$((($(date +%s%N) - started) / 1000000))
player_pid=
kill "$watchdog_pid" 2>/dev/null || true
wait "$watchdog_pid" 2>/dev/null || true
((status == 130)) || fail "play ended with $status after Ctrl+C, not 130: $(cat endless.log)"
((ended_ms < 500)) || fail "play took $ended_ms ms to end after Ctrl+C"
(($(streams) == 0)) || fail "the server still lists $(streams) streams after Ctrl+C"
# What the stream held was dropped, not played out.
sleep 0.1
capture_start after.s16
sleep 0.5
capture_stop
after=$(peak after.s16)
awk -v p="$after" 'BEGIN { exit !(p < 0.01) }' || fail "the speaker still heard the loop after Ctrl+C (peak $after)"
echo "Ctrl+C ended play in $ended_ms ms with status 130; the speaker then heard peak $after"

echo "== SIGTERM, SIGHUP and SIGQUIT end it as Ctrl+C does"
for signal in TERM HUP QUIT; do
    number=$(kill -l "$signal")
    setsid "$tool" play endless.voc >endless.log 2>&1 &
    player_pid=$!
    # Once its stream is at the server, it plays.
    for _ in $(seq 100); do
        (($(streams) == 1)) && break
        sleep 0.05
    done
    (($(streams) == 1)) || fail "no stream at the server before SIG$signal"
    started=$(date +%s%N)
    kill -"$signal" "$player_pid"
    (sleep 2; kill -KILL "$player_pid" 2>/dev/null) &
    watchdog_pid=$!
    status=0
    wait "$player_pid" || status=$?
    ended_ms=$((($(date +%s%N) - started) / 1000000))
    player_pid=
    kill "$watchdog_pid" 2>/dev/null || true
    wait "$watchdog_pid" 2>/dev/null || true
    ((status == 128 + number)) || fail "play ended with $status after SIG$signal, not $((128 + number)): $(cat endless.log)"
    ((ended_ms < 500)) || fail "play took $ended_ms ms to end after SIG$signal"
    (($(streams) == 0)) || fail "the server still lists $(streams) streams after SIG$signal"
    echo "SIG$signal ended play in $ended_ms ms with status $status"
done

echo "== a voice from standard input"
"$tool" play - <tone.voc >play.log || fail "play of standard input ended with $?: $(cat play.log)"
grep -q '^standard input: 2 s$' play.log || fail "play did not tell standard input: $(cat play.log)"
echo "corvane-voc play is heard at the speaker"
