#!/usr/bin/env bash
# The whole benchmark, each figure beside its reference taken in the same
# run: start to first paint and peak memory against a bare Qt program with
# a menu bar (Xvfb with openbox, a private PulseAudio server), Play latency,
# CPU and fidelity against paplay on that server, and the Google Benchmarks
# of the paint and the card.  Medians of several runs.  The figures go to
# OUT_FILE (docs/performance.md says what each one is); nothing here fails
# on a missed goal, only when a figure cannot be taken.
#
# Usage: bench/run_all.sh [BUILD_DIR [OUT_FILE]]
#        (defaults: build-release, BUILD_DIR/bench-results.txt)
# STARTUP_RUNS, LATENCY_ROUNDS, IDLE_SECONDS shorten or lengthen it.
set -euo pipefail
# A desktop session has a message bus.  Without one, Qt and SDL each try to
# start one (a fork and a search of PATH) at every start, which no user's
# start pays.
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi
here=$(realpath "$(dirname "${BASH_SOURCE[0]}")")
build=$(realpath "${1:-build-release}")
out=${2:-$build/bench-results.txt}
startup_runs=${STARTUP_RUNS:-11}
latency_rounds=${LATENCY_ROUNDS:-5}
idle_seconds=${IDLE_SECONDS:-20}

corvane=$build/corvane
bare=$build/bench/bare_qt
audio=$build/bench/audio_bench
paint=$build/bench/waveform_paint_benchmark
render=$build/tests/sound/card_render_benchmark
for program in "$corvane" "$bare" "$audio" "$paint" "$render" "$build/ct-voice.drv"; do
    [[ -e $program ]] || { echo "not built: $program" >&2; exit 1; }
done

tools=(openbox xdotool sox paplay parec)
pid_vars="program_pid wm_pid sound_server_pid"
program_pid= wm_pid=
source "$here/../tests/real_window/xvfb_session.sh"
source "$here/../tests/real_window/sound_session.sh"
trap 'sound_session_stop; cleanup' EXIT
sound_session_start "$work/sound"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
export CORVANE_REPORT_FIRST_PAINT=1

results=$work/figures
: >"$results"
figure() { echo "$1 $2" >>"$results"; }
value() { awk -v k="$1" '$1 == k { print $2 }' "$results"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

cd "$work"
cp "$build/ct-voice.drv" .
# The sounds: a 1 kHz sine at 8000 Hz for fidelity, a square wave whose
# first sample is loud for latency, nine seconds at 7 kHz (a recording's
# longest) for CPU.
sox -n -r 8000 -b 8 -e unsigned sine.voc synth 3 sine 1000 vol 0.9
sox -n -r 8000 -b 8 -e unsigned onset.voc synth 0.5 square 500 vol 0.9
sox onset.voc onset.wav
sox -n -r 7000 -b 8 -e unsigned nine.voc synth 9 sine 440 vol 0.7
sox nine.voc nine.wav

# The CPU time of every live thread of a process, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'; }

# One start of a program: milliseconds from the start to its first paint
# and its peak resident memory in KB a second later.  With IDLE set, then
# its CPU use over that many seconds in % of a core.
one_start() {
    local log=$work/run.log start painted hwm
    : >"$log"
    start=$(date +%s%N)
    "$@" 2>"$log" >/dev/null &
    program_pid=$!
    for _ in $(seq 2000); do
        grep -q '^first-paint ' "$log" && break
        sleep 0.002
    done
    painted=$(sed -nE 's/^first-paint ([0-9]+)$/\1/p' "$log")
    sleep 1
    hwm=$(awk '/^VmHWM:/ { print $2 }' /proc/"$program_pid"/status)
    local line="$(((painted - start) / 1000)) $hwm"
    if [[ -n ${IDLE:-} ]]; then
        local before after t0 t1
        before=$(cpu_ns "$program_pid") t0=$(date +%s%N)
        sleep "$IDLE"
        after=$(cpu_ns "$program_pid") t1=$(date +%s%N)
        line+=" $(awk -v c=$((after - before)) -v w=$((t1 - t0)) 'BEGIN { printf "%.4f", 100 * c / w }')"
    fi
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    [[ -n $painted ]] || fail "no first paint from $*"
    echo "$line"
}

echo "== Start to first paint and peak memory, $startup_runs runs each"
# The two programs start by turns, so a change in the machine's load
# falls on both alike.
corvane_command=("$corvane")
bare_command=("$bare" --menu)
one_start "${corvane_command[@]}" >/dev/null  # warm the caches
one_start "${bare_command[@]}" >/dev/null
: >"$work/corvane.starts"
: >"$work/bare_qt.starts"
for _ in $(seq "$startup_runs"); do
    one_start "${corvane_command[@]}" >>"$work/corvane.starts"
    one_start "${bare_command[@]}" >>"$work/bare_qt.starts"
done
for name in corvane bare_qt; do
    figure "startup_${name}_ms" "$(awk '{ print $1 / 1000 }' "$work/$name.starts" | median)"
    figure "peak_${name}_mb" "$(awk '{ print $2 / 1024 }' "$work/$name.starts" | median)"
    echo "$name: $(value "startup_${name}_ms") ms, $(value "peak_${name}_mb") MB"
done

echo "== The program idle with a voice loaded, $idle_seconds s"
idle=$(IDLE=$idle_seconds one_start "$corvane" nine.voc | awk '{ print $3 }')
figure cpu_program_idle_percent "$idle"
echo "corvane nine.voc: $idle% of a core"

echo "== Play latency, $latency_rounds rounds"
"$audio" latency onset.voc onset.wav 3 "$latency_rounds" | tee "$work/latency.log"
echo "== CPU while playing nine seconds and idle"
"$audio" cpu nine.voc nine.wav "$idle_seconds" | tee "$work/cpu.log"
echo "== Fidelity of a 1 kHz sine at 8000 Hz"
"$audio" fidelity sine.voc 1000 | tee "$work/fidelity.log"
sed -n 's/^figure //p' "$work/latency.log" "$work/cpu.log" "$work/fidelity.log" >>"$results"

echo "== Google Benchmarks"
"$paint" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | tee "$work/paint.csv"
figure paint_whole_ms "$(awk -F, '$1 ~ /BM_WholePaint_median/ { print $3 }' "$work/paint.csv")"
figure paint_view_ms "$(awk -F, '$1 ~ /BM_ViewOnly_median/ { print $3 }' "$work/paint.csv")"
"$render" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json 2>/dev/null >"$work/render.json"
# The slowest real chain's median; the hostile chain of one-sample
# blocks is a figure of its own.
medians() { awk '/"name":/ { median = ($0 ~ /_median"/); name = $2 } median && /"x_realtime":/ { gsub(/[",]/, ""); print name, $2 }' "$work/render.json"; }
render_x=$(medians | grep -v TinyBlocks | awk '{ print $2 }' | sort -g | head -1)
figure render_tiny_blocks_x_realtime "$(medians | awk '/TinyBlocks/ { print $2 }')"
figure render_x_realtime "$render_x"
grep -E '"name"|x_realtime' "$work/render.json" | paste - - | grep _median | sed -E 's/ +/ /g'

# The report: each figure, its reference and the goal.
v() { value "$1"; }
check() { awk "BEGIN { exit !($1) }" && echo met || echo MISSED; }
{
    echo "# Corvane benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -r)"
    echo "# figure | Corvane | reference | goal | result"
    printf "start to first paint (ms) | %s | bare Qt %s | <= 1.2 x | %s\n" "$(v startup_corvane_ms)" \
        "$(v startup_bare_qt_ms)" "$(check "$(v startup_corvane_ms) <= 1.2 * $(v startup_bare_qt_ms)")"
    printf "peak memory (MB) | %s | bare Qt %s | <= +10 MB | %s\n" "$(v peak_corvane_mb)" \
        "$(v peak_bare_qt_mb)" "$(check "$(v peak_corvane_mb) <= $(v peak_bare_qt_mb) + 10")"
    for when in after_idle after_stop; do
        printf "Play latency %s (ms) | %s | paplay %s | <= 10 ms and <= paplay | %s\n" "${when/_/ }" \
            "$(v latency_${when}_ms)" "$(v latency_paplay_ms)" \
            "$(check "$(v latency_${when}_ms) <= 10 && $(v latency_${when}_ms) <= $(v latency_paplay_ms)")"
    done
    printf "CPU playing nine seconds (%% of a core) | %s | paplay %s | < 1 | %s\n" "$(v cpu_playing_percent)" \
        "$(v cpu_paplay_percent)" "$(check "$(v cpu_playing_percent) < 1")"
    printf "CPU idle, voice loaded, card only (%% of a core) | %s | - | < 0.1 | %s\n" "$(v cpu_idle_percent)" \
        "$(check "$(v cpu_idle_percent) < 0.1")"
    printf "CPU idle, voice loaded, whole program (%% of a core) | %s | - | < 0.1 | %s\n" \
        "$(v cpu_program_idle_percent)" "$(check "$(v cpu_program_idle_percent) < 0.1")"
    printf "whole paint 3840x2160, 65503 samples (ms) | %s | - | < 2 | %s\n" "$(v paint_whole_ms)" \
        "$(check "$(v paint_whole_ms) < 2")"
    printf "waveform view alone (ms) | %s | - | - | -\n" "$(v paint_view_ms)"
    printf "card rendering, slowest real chain (x real time) | %s | - | >= 1000 | %s\n" "$(v render_x_realtime)" \
        "$(check "$(v render_x_realtime) >= 1000")"
    printf "card rendering, one-sample blocks (x real time) | %s | - | - | -\n" "$(v render_tiny_blocks_x_realtime)"
    printf "THD+N of a 1 kHz sine played (dB) | %s | the file's 8 bits %s | <= file + 3 dB | %s\n" \
        "$(v thdn_played_db)" "$(v thdn_file_db)" "$(check "$(v thdn_played_db) <= $(v thdn_file_db) + 3")"
    printf "played length against samples / rate (%%) | %s | 0 | within 0.2 %% | %s\n" \
        "$(v duration_error_percent)" "$(check "$(v duration_error_percent) <= 0.2 && $(v duration_error_percent) >= -0.2")"
    echo "# raw figures"
    cat "$results"
} >"$out"
echo "== Results (also in $out)"
cat "$out"
