#!/usr/bin/env bash
# corvane-voc as a converter beside ffmpeg and sox, by turns: wall time and
# peak resident memory of `corvane-voc wav X.voc X.wav`, `ffmpeg -i X.voc
# X.wav` and `sox X.voc X.wav`, to the same rate (the voice's 8000 Hz) and
# sample format (8-bit unsigned; and 16-bit signed, ffmpeg's own choice),
# on a 100 MB voice of one voice block carried on by continuations (16 MB
# each, the most a block holds) and a 100 MB voice of 28,000 blocks (voice
# blocks of 4000 bytes and continuations of 3000: no markers or silence,
# which sox stops at and ffmpeg drops, so all three write the same sound).
# Each round runs the three in a turning order; ratios are corvane-voc's
# time over each reference's in the same round, and over the faster of the
# two.  Then corvane-voc's peak memory on a 1 GB voice, and, when a sound
# server answers (PULSE_SERVER or the user's), `play`'s peak memory on a
# 1 MB and the 100 MB voice, and its first sound at the server's monitor.
# Prints "figure NAME VALUE" lines (run_all.sh keeps them) and a summary.
#
# Usage: bench/voc_convert.sh BUILD_DIR [PAIRS]   (PAIRS default 9, at least 7)
set -euo pipefail
build=$(realpath "${1:?usage: voc_convert.sh BUILD_DIR [PAIRS]}")
pairs=${2:-9}
tool=$build/corvane-voc
[[ -x $tool ]] || { echo "not built: $tool" >&2; exit 1; }
for program in ffmpeg sox python3 /usr/bin/time; do
    command -v "$program" >/dev/null || { echo "missing: $program" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-voc-bench-XXXXXX")
player_pid=
trap 'kill -KILL $player_pid 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

python3 - <<'EOF'
import struct
header = b"Creative Voice File\x1a" + struct.pack("<HHH", 26, 0x010A, 0x1129)
def block(kind, data):
    n = len(data)
    return bytes([kind, n & 255, (n >> 8) & 255, n >> 16]) + data
# A tone that is no run of one value: every block differs from the next.
wave = bytes(128 + int(90 * ((i * 7) % 64 - 32) / 32) for i in range(1 << 20))
def sound(at, n):
    out = bytearray()
    while len(out) < n:
        part = wave[(at + len(out)) % len(wave):][: n - len(out)]
        out += part
    return bytes(out)
def one(path, total):
    with open(path, "wb") as f:
        f.write(header)
        at, first = 0, True
        while at < total:
            n = min(total - at, 0xFFFFFF - (2 if first else 0))
            f.write(block(1, bytes([131, 0]) + sound(at, n)) if first else block(2, sound(at, n)))
            at += n
            first = False
        f.write(b"\0")
with open("many.voc", "wb") as f:
    f.write(header)
    at, i = 0, 0
    while at < 100 * 1000 * 1000:
        if i % 2 == 0:
            f.write(block(1, bytes([131, 0]) + sound(at, 4000)))
            at += 4000
        else:
            f.write(block(2, sound(at, 3000)))
            at += 3000
        i += 1
    f.write(b"\0")
one("one.voc", 100 * 1000 * 1000)
one("small.voc", 1000 * 1000)
EOF
# A sparse gigabyte: a voice block and continuations whose sound is holes.
python3 - <<'EOF'
import os
with open("giga.voc", "wb") as f:
    f.write(b"Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11")
    left, first = 1 << 30, True
    while left > 0:
        n = min(left, 0xFFFFFF - (2 if first else 0))
        length = n + (2 if first else 0)
        f.write(bytes([1 if first else 2, length & 255, (length >> 8) & 255, length >> 16]))
        if first:
            f.write(bytes([131, 0]))
        f.seek(n, os.SEEK_CUR)
        left -= n
        first = False
    f.write(b"\0")
EOF

# One run: "SECONDS PEAK_KB" of the command, its output removed first and after.
run() {
    local out=$1
    shift
    rm -f "$out"
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f %M -o rss.txt "$@" >/dev/null 2>err.txt || { cat err.txt >&2; return 1; }
    end=$(date +%s%N)
    echo "$(awk -v n=$((end - start)) 'BEGIN { printf "%.4f", n / 1e9 }') $(tail -1 rss.txt)"
    rm -f "$out"
}
spread() {  # NAME: min, median and max of the numbers on standard input
    sort -g | awk -v k="$1" '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "figure %s_min %.4f\nfigure %s_median %.4f\nfigure %s_max %.4f\n", k, v[1], k, m, k, v[NR] }'
}

# The three writers of one voice and format.
commands() {  # VOICE FORMAT -> sets ours, theirs_ffmpeg, theirs_sox
    local voice=$1 format=$2
    if [[ $format == u8 ]]; then
        ours=("$tool" wav "$voice" ours.wav)
        ffmpeg_cmd=(ffmpeg -nostdin -v error -y -i "$voice" -c:a pcm_u8 ffmpeg.wav)
        sox_cmd=(sox "$voice" sox.wav)
    else
        ours=("$tool" wav "$voice" ours.wav --format s16)
        ffmpeg_cmd=(ffmpeg -nostdin -v error -y -i "$voice" ffmpeg.wav)
        sox_cmd=(sox "$voice" -b 16 -e signed sox.wav)
    fi
}

for voice in one many; do
    for format in u8 s16; do
        commands "$voice.voc" "$format"
        # The three must write the same sound, or the race is not fair.
        "${ours[@]}" && "${ffmpeg_cmd[@]}" && "${sox_cmd[@]}"
        for other in ffmpeg.wav sox.wav; do
            cmp -s <(sox ours.wav -t raw - 2>/dev/null) <(sox "$other" -t raw - 2>/dev/null) ||
                { echo "corvane-voc and $other do not hold the same samples for $voice.voc ($format)" >&2; exit 1; }
        done
        rm -f ours.wav ffmpeg.wav sox.wav
        tag=${voice}_$format
        : >"$tag.rounds"
        for round in $(seq "$pairs"); do
            # A turning order: each goes first, second and last in turn.
            case $((round % 3)) in
                0) order="ours ffmpeg sox" ;;
                1) order="ffmpeg sox ours" ;;
                2) order="sox ours ffmpeg" ;;
            esac
            declare -A took=() peak=()
            for who in $order; do
                case $who in
                    ours) result=$(run ours.wav "${ours[@]}") ;;
                    ffmpeg) result=$(run ffmpeg.wav "${ffmpeg_cmd[@]}") ;;
                    sox) result=$(run sox.wav "${sox_cmd[@]}") ;;
                esac
                took[$who]=${result% *} peak[$who]=${result#* }
            done
            echo "${took[ours]} ${took[ffmpeg]} ${took[sox]} ${peak[ours]} ${peak[ffmpeg]} ${peak[sox]}" >>"$tag.rounds"
        done
        awk '{ print $1 / $2 }' "$tag.rounds" | spread "voc_${tag}_over_ffmpeg"
        awk '{ print $1 / $3 }' "$tag.rounds" | spread "voc_${tag}_over_sox"
        awk '{ f = $2 < $3 ? $2 : $3; print $1 / f }' "$tag.rounds" | spread "voc_${tag}_over_faster"
        awk '{ print $1 }' "$tag.rounds" | spread "voc_${tag}_corvane_s"
        awk '{ print $2 }' "$tag.rounds" | spread "voc_${tag}_ffmpeg_s"
        awk '{ print $3 }' "$tag.rounds" | spread "voc_${tag}_sox_s"
        awk '{ print $4 / 1024 }' "$tag.rounds" | spread "voc_${tag}_corvane_mb"
        awk '{ print $5 / 1024 }' "$tag.rounds" | spread "voc_${tag}_ffmpeg_mb"
        awk '{ print $6 / 1024 }' "$tag.rounds" | spread "voc_${tag}_sox_mb"
        echo "figure voc_${tag}_pairs $pairs"
    done
done

# Memory is flat whatever the size: a gigabyte, and at 48 kHz in floats.
giga=$(run ours.wav "$tool" wav giga.voc ours.wav)
echo "figure voc_giga_u8_corvane_mb $(awk -v k="${giga#* }" 'BEGIN { printf "%.2f", k / 1024 }')"
echo "figure voc_giga_u8_corvane_s ${giga% *}"
resampled=$(run ours.wav "$tool" wav one.voc ours.wav --rate 48000 --format f32)
echo "figure voc_one_f32_48k_corvane_mb $(awk -v k="${resampled#* }" 'BEGIN { printf "%.2f", k / 1024 }')"
echo "figure voc_one_f32_48k_corvane_s ${resampled% *}"

# The stop signals at 0.1 s into a conversion (100 MB to 48 kHz floats, 2 s
# of work): from the signal to the exit, which must be 128 + the signal.
python3 - "$tool" >signal.txt <<'EOF'
import os, signal, subprocess, sys, time
for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT) * 3:
    child = subprocess.Popen([sys.argv[1], "wav", "one.voc", "stopped.wav", "--rate", "48000", "--format", "f32"],
                             stderr=subprocess.DEVNULL)
    time.sleep(0.1)
    sent = time.monotonic()
    child.send_signal(number)
    status = child.wait()
    took = (time.monotonic() - sent) * 1000
    if status != 128 + number or os.path.exists("stopped.wav"):
        sys.exit("signal %d: status %d, %s" % (number, status, "a file left" if os.path.exists("stopped.wav") else ""))
    print("%.2f" % took)
EOF
spread voc_signal_to_exit_ms <signal.txt

# play: its peak memory a second into a small and a large voice, and its
# first sound at the server's monitor, from its start.
if pactl info >/dev/null 2>&1; then
    play_peak() {  # VOICE -> peak KB
        "$tool" play "$1" >/dev/null 2>&1 &
        player_pid=$!
        sleep 1.5
        awk '/^VmHWM:/ { print $2 }' /proc/$player_pid/status
        kill -INT $player_pid
        wait $player_pid 2>/dev/null || true
        player_pid=
    }
    small_kb=$(play_peak small.voc)
    large_kb=$(play_peak one.voc)
    echo "figure voc_play_small_mb $(awk -v k="$small_kb" 'BEGIN { printf "%.2f", k / 1024 }')"
    echo "figure voc_play_large_mb $(awk -v k="$large_kb" 'BEGIN { printf "%.2f", k / 1024 }')"
    monitor=$(pactl get-default-sink).monitor
    # The first sound: captured at the monitor from before the start; the
    # capture's length when play starts marks the start in it.
    : >lat.txt
    for try in $(seq 5); do
        parec -d "$monitor" --raw --format=s16le --rate=48000 --channels=1 --latency-msec=5 >cap.raw &
        cap=$!
        sleep 0.5
        before=$(stat -c %s cap.raw)
        "$tool" play one.voc >/dev/null 2>&1 &
        player_pid=$!
        sleep 1
        kill -INT $player_pid
        wait $player_pid 2>/dev/null || true
        player_pid=
        sleep 0.2
        kill $cap
        wait $cap 2>/dev/null || true
        python3 - "$before" >>lat.txt <<'EOF'
import struct, sys
start = int(sys.argv[1]) // 2
data = open("cap.raw", "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
for i in range(start, len(samples)):
    if abs(samples[i]) > 1000:
        print("%.1f" % ((i - start) / 48.0))
        break
EOF
    done
    spread voc_play_first_sound_ms <lat.txt
else
    echo "no sound server: play's figures not taken" >&2
fi
