#!/usr/bin/env bash
# The whole benchmark, each figure beside its reference taken in the same
# run, by turns: start to the settled drawing and peak memory at three
# screen sizes against the barest Qt program, a window with a menu bar
# (Xvfb with openbox); on a private PulseAudio
# server, the CPU of playing against paplay's, Play to the first sample at
# the speaker, Stop and Pause to the last, the voice a Pause loses, the
# memory of many Play/Stop and Record/Start/Stop cycles, and fidelity; the
# Google Benchmarks of the paint and the card; corvane-voc beside ffmpeg
# and sox (bench/voc_convert.sh).  Spreads are min / median / max.  The figures go to OUT_FILE (docs/performance.md says what each one
# is).  Exits 1 when a figure cannot be taken, and 3, after writing the
# whole report, when a goal is missed.
#
# Usage: bench/run_all.sh [BUILD_DIR [OUT_FILE]]
#        (defaults: build-release, BUILD_DIR/bench-results.txt)
# Counts, each with its default: STARTUP_PAIRS=21 (at each of START_SIZES,
# "1024x768 1920x1080 3840x2160") PAINT_REPETITIONS=21 IDLE_SECONDS=20
# CPU_PAIRS=15 LATENCY_PLAYS=200 LATENCY_IDLE=3 PAPLAY_PLAYS=20
# TAIL_TRIES=25 GAP_TRIES=25 PLAY_STOP_CYCLES=2000 RECORD_CYCLES=200
# VOC_PAIRS=9.
set -euo pipefail
# A desktop session has a message bus.  Without one, Qt tries to
# start one (a fork and a search of PATH) at every start, which no user's
# start pays.
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi
here=$(realpath "$(dirname "${BASH_SOURCE[0]}")")
build=$(realpath "${1:-build-release}")
out=$(realpath -m "${2:-$build/bench-results.txt}")
startup_pairs=${STARTUP_PAIRS:-21}
start_sizes=${START_SIZES:-1024x768 1920x1080 3840x2160}
paint_repetitions=${PAINT_REPETITIONS:-21}
idle_seconds=${IDLE_SECONDS:-20}
cpu_pairs=${CPU_PAIRS:-15}
latency_plays=${LATENCY_PLAYS:-200}
latency_idle=${LATENCY_IDLE:-3}
paplay_plays=${PAPLAY_PLAYS:-20}
tail_tries=${TAIL_TRIES:-25}
gap_tries=${GAP_TRIES:-25}
play_stop_cycles=${PLAY_STOP_CYCLES:-2000}
record_cycles=${RECORD_CYCLES:-200}
voc_pairs=${VOC_PAIRS:-9}

corvane=$build/corvane
bare=$build/bench/bare_qt
audio=$build/bench/audio_bench
paint=$build/bench/waveform_paint_benchmark
render=$build/tests/sound/card_render_benchmark
for program in "$corvane" "$bare" "$audio" "$paint" "$render" "$build/ct-voice.drv" "$build/corvane-voc"; do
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
# NAME_min, NAME_median and NAME_max of the numbers on standard input.
spread() {
    sort -g | awk -v k="$1" '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%s_min %.4f\n%s_median %.4f\n%s_max %.4f\n", k, v[1], k, m, k, v[NR] }' >>"$results"
}

cd "$work"
cp "$build/ct-voice.drv" .
# The sounds: a 1 kHz sine at 8000 Hz for fidelity; nine seconds at 7 kHz
# (a recording's longest) for CPU; for Play, 20 ms of a square wave whose
# first sample is loud, then quiet, so that what still plays at a Stop is
# silence; three seconds of a loud square wave for Stop and Pause; four of
# noise, where any 50 ms tell their place, for what a Pause loses.
sox -n -r 8000 -b 8 -e unsigned sine.voc synth 3 sine 1000 vol 0.9
sox -n -r 7000 -b 8 -e unsigned nine.voc synth 9 sine 440 vol 0.7
sox nine.voc nine.wav
sox -r 8000 -n -b 8 -e unsigned -D onset.voc synth 0.02 square 500 vol 0.9 pad 0 0.13
sox onset.voc onset.wav
sox -r 8000 -n -b 8 -e unsigned -D square.voc synth 3 square 500 vol 0.9
sox -R -r 8000 -n -b 8 -e unsigned -D noise.voc synth 4 whitenoise vol 0.6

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

# At each size, by turns against the barest Qt program: the start to the
# settled drawing and the peak memory (bench/start_at_size.sh, an Xvfb of
# that size of its own).
for size in $start_sizes; do
    echo "== Start to the settled drawing and peak memory at $size, $startup_pairs pairs (at $SECONDS s)"
    tag=${size/x/_}
    bash "$here/start_at_size.sh" "$build" "$size" "$startup_pairs" >"$work/starts_$tag" ||
        fail "the starts at $size could not be timed"
    figure "startup_corvane_ms_$tag" "$(awk '{ print $1 / 1000 }' "$work/starts_$tag" | median)"
    figure "startup_bare_qt_ms_$tag" "$(awk '{ print $3 / 1000 }' "$work/starts_$tag" | median)"
    figure "peak_corvane_mb_$tag" "$(awk '{ print $2 / 1024 }' "$work/starts_$tag" | median)"
    figure "peak_bare_qt_mb_$tag" "$(awk '{ print $4 / 1024 }' "$work/starts_$tag" | median)"
    # Pair by pair: each start of Corvane against the bare start beside it.
    awk '{ print $1 / $3 }' "$work/starts_$tag" | spread "startup_ratio_$tag"
    awk '{ print ($2 - $4) / 1024 }' "$work/starts_$tag" | spread "peak_extra_mb_$tag"
    echo "corvane $(value "startup_corvane_ms_$tag") ms, $(value "peak_corvane_mb_$tag") MB;" \
        "bare $(value "startup_bare_qt_ms_$tag") ms, $(value "peak_bare_qt_mb_$tag") MB"
done

echo "== The program idle with a voice loaded, $idle_seconds s (at $SECONDS s)"
idle=$(IDLE=$idle_seconds one_start "$corvane" nine.voc | awk '{ print $3 }')
figure cpu_program_idle_percent "$idle"
echo "corvane nine.voc: $idle% of a core"

# One step of the sound benchmark: its log is kept, its figures taken; a
# step that cannot measure leaves its figures out, which the report shows.
sound_failed=()
audio_step() {
    local name=$1
    shift
    if ! "$audio" "$@" 2>&1 | tee "$work/$name.log"; then
        sound_failed+=("$name")
        echo "audio_bench $name could not measure"
    fi
    sed -n 's/^figure //p' "$work/$name.log" >>"$results"
}

echo "== Play to the first sample at the speaker, $latency_plays plays (at $SECONDS s)"
audio_step latency latency onset.voc onset.wav "$latency_plays" "$latency_idle" "$paplay_plays"
echo "== Stop and Pause to the last sample at the speaker, $tail_tries tries each (at $SECONDS s)"
audio_step tail tail square.voc "$tail_tries"
echo "== The voice a Pause loses, $gap_tries tries (at $SECONDS s)"
audio_step gap gap noise.voc "$gap_tries" 300
echo "== Memory over $play_stop_cycles Play/Stop and $record_cycles Record/Start/Stop cycles (at $SECONDS s)"
audio_step memory memory square.voc "$play_stop_cycles" "$record_cycles"
echo "== Fidelity of a 1 kHz sine at 8000 Hz (at $SECONDS s)"
audio_step fidelity fidelity sine.voc 1000
# The tests' loopbacks keep the monitors' blocks small, and the server
# busy at a tenth of a core on their own, which would drown what either
# player costs it: they are away while the two play by turns.
loopbacks=$(pactl list short modules | awk -F'\t' '$2 == "module-loopback" { print $1 "\t" $3 }')
while IFS=$'\t' read -r id _; do
    [[ -n $id ]] && pactl unload-module "$id"
done <<<"$loopbacks"
echo "== CPU of playing nine seconds, with the server's, against paplay's, $cpu_pairs pairs (at $SECONDS s)"
audio_step cpu cpu nine.voc nine.wav "$sound_server_pid" "$cpu_pairs"
while IFS=$'\t' read -r id arguments; do
    [[ -n $id ]] && pactl load-module module-loopback $arguments >/dev/null
done <<<"$loopbacks"

echo "== corvane-voc wav beside ffmpeg and sox, $voc_pairs rounds of each voice and format (at $SECONDS s)"
if ! bash "$here/voc_convert.sh" "$build" "$voc_pairs" 2>&1 | tee "$work/voc.log"; then
    sound_failed+=(voc_convert)
    echo "voc_convert could not measure"
fi
sed -n 's/^figure //p' "$work/voc.log" >>"$results"

echo "== Google Benchmarks (at $SECONDS s)"
# The paint and its reference, a bare fill of the same image, by turns in
# a random order of the repetitions.
"$paint" --benchmark_repetitions="$paint_repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_format=csv 2>/dev/null | tee "$work/paint.csv"
for pair in WholePaint:paint_whole_ms ViewOnly:paint_view_ms BareFill:paint_bare_fill_ms; do
    awk -F, -v n="\"BM_${pair%%:*}\"" '$1 == n { print $3 }' "$work/paint.csv" | spread "${pair#*:}"
done
"$render" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json 2>/dev/null >"$work/render.json"
# The slowest real chain's median; the hostile chain of one-sample
# blocks is a figure of its own.
medians() { awk '/"name":/ { median = ($0 ~ /_median"/); name = $2 } median && /"x_realtime":/ { gsub(/[",]/, ""); print name, $2 }' "$work/render.json"; }
render_x=$(medians | grep -v TinyBlocks | awk '{ print $2 }' | sort -g | head -1)
figure render_tiny_blocks_x_realtime "$(medians | awk '/TinyBlocks/ { print $2 }')"
figure render_x_realtime "$render_x"
grep -E '"name"|x_realtime' "$work/render.json" | paste - - | grep _median | sed -E 's/ +/ /g'

cpu_model=$(lscpu 2>/dev/null | awk -F': +' '/^Model name/ { print $2; exit }')
[[ -n $cpu_model ]] || cpu_model=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
# The report: each figure, its reference and the goal.  A figure that was
# not taken fails its goal.
v() { value "$1"; }
check() {
    local status=0
    awk "BEGIN { exit !($1) }" 2>/dev/null || status=$?
    case $status in
        0) echo met ;;
        1) echo MISSED ;;
        *) echo "MISSED (not taken)" ;;
    esac
}
# A count, whole.
n() { awk -v x="$(v "$1")" 'BEGIN { if (x == "") print "?"; else printf "%d", x }'; }
# min / median / max of a spread, to two places.
mmm() {
    local min med max
    min=$(v "$1_min") med=$(v "$1_median") max=$(v "$1_max")
    [[ -n $min && -n $med && -n $max ]] || { echo "not taken"; return; }
    awk -v a="$min" -v b="$med" -v c="$max" 'BEGIN { printf "%.2f / %.2f / %.2f", a, b, c }'
}
{
    echo "# Corvane benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -r)"
    echo "# $cpu_model"
    echo "# figure | Corvane (min / median / max where a spread) | reference | goal | result"
    for size in $start_sizes; do
        tag=${size/x/_} goal=- result=-
        if [[ $size == 1920x1080 ]]; then
            goal="median <= 1.15"
            result=$(check "$(v startup_ratio_${tag}_median) <= 1.15")
        fi
        printf "start to the settled drawing at %s, Corvane / bare Qt by pairs (x) | %s of %s | medians %s and %s ms | %s | %s\n" \
            "$size" "$(mmm startup_ratio_$tag)" "$startup_pairs" "$(v startup_corvane_ms_$tag)" \
            "$(v startup_bare_qt_ms_$tag)" "$goal" "$result"
    done
    for size in $start_sizes; do
        tag=${size/x/_}
        printf "peak memory at %s, Corvane - bare Qt by pairs (MB) | %s of %s | medians %s and %s MB | max <= 8 | %s\n" \
            "$size" "$(mmm peak_extra_mb_$tag)" "$startup_pairs" "$(v peak_corvane_mb_$tag)" \
            "$(v peak_bare_qt_mb_$tag)" "$(check "$(v peak_extra_mb_${tag}_max) <= 8")"
    done
    printf "CPU playing 9 s, (program + server) / (paplay + server) by pairs (x) | %s | medians %s%% and %s%% of a core, the server's share %s%% and %s%%, the server idle %s%% | median <= 1.0 | %s\n" \
        "$(mmm cpu_ratio)" "$(v cpu_program_with_server_percent)" "$(v cpu_paplay_with_server_percent)" \
        "$(v cpu_server_with_program_percent)" "$(v cpu_server_with_paplay_percent)" "$(v cpu_server_idle_percent)" \
        "$(check "$(v cpu_ratio_median) <= 1.0 && $(v cpu_ratio_count) == $cpu_pairs && $(v cpu_voice_ended_early) == 0")"
    for when in after_idle after_stop; do
        printf "Play to the first sample at the speaker, %s (ms) | %s of %s | paplay %s | median <= 2, max <= 10, every play heard | %s\n" \
            "${when/after_/after }" "$(mmm latency_${when}_ms)" "$(n latency_${when}_ms_count)" \
            "$(mmm latency_paplay_ms)" \
            "$(check "$(v latency_${when}_ms_median) <= 2 && $(v latency_${when}_ms_max) <= 10 && $(v latency_not_heard) == 0")"
    done
    printf "Stop to the last sample at the speaker (ms) | %s of %s | - | max <= 10, quiet after | %s\n" \
        "$(mmm stop_tail_ms)" "$(n stop_tail_ms_count)" \
        "$(check "$(v stop_tail_ms_max) <= 10 && $(v tail_not_quiet) == 0 && $(v tail_not_heard) == 0")"
    printf "Pause to the last sample at the speaker (ms) | %s of %s | - | max <= 10, quiet after | %s\n" \
        "$(mmm pause_tail_ms)" "$(n pause_tail_ms_count)" \
        "$(check "$(v pause_tail_ms_max) <= 10 && $(v tail_not_quiet) == 0 && $(v tail_not_heard) == 0")"
    printf "Stop of a paused voice: tries that let some of it out, the longest (ms) | %s of %s, %s | - | - | -\n" \
        "$(n stop_of_pause_sounded)" "$(n pause_tail_ms_count)" "$(v stop_of_pause_longest_ms)"
    printf "voice lost across Pause and Continue (ms; < 0 played twice) | %s of %s | a known cut measured within %s ms | -5 < all < 5 | %s\n" \
        "$(mmm pause_lost_ms)" "$(n pause_lost_ms_count)" "$(v pause_gap_calibration_error_ms)" \
        "$(check "$(v pause_lost_ms_max) < 5 && $(v pause_lost_ms_min) > -5 && $(v pause_gap_failed) == 0 && $(v pause_gap_calibration_error_ms) < 0.5")"
    printf "memory growth over %s Play/Stop cycles (KB resident) | %s | heap in use %s | < 100 | %s\n" "$play_stop_cycles" \
        "$(v memory_play_stop_growth_kb)" "$(v memory_play_stop_heap_growth_kb)" \
        "$(check "$(v memory_play_stop_growth_kb) < 100 && $(v memory_commands_failed) == 0")"
    printf "memory growth over %s Record/Start/Stop cycles (KB resident) | %s | heap in use %s | < 100 | %s\n" "$record_cycles" \
        "$(v memory_record_growth_kb)" "$(v memory_record_heap_growth_kb)" \
        "$(check "$(v memory_record_growth_kb) < 100 && $(v memory_commands_failed) == 0")"
    printf "streams of the program left at the server: after the Play/Stop cycles, the recordings, 50 Stops at once after Play | %s, %s, %s | - | none | %s\n" \
        "$(n streams_left_after_play_stop)" "$(n streams_left_after_record)" "$(n streams_left_after_stop_at_once)" \
        "$(check "$(v streams_left_after_play_stop) == 0 && $(v streams_left_after_record) == 0 && $(v streams_left_after_stop_at_once) == 0")"
    printf "CPU idle, voice loaded, whole program (%% of a core) | %s | - | < 0.1 | %s\n" \
        "$(v cpu_program_idle_percent)" "$(check "$(v cpu_program_idle_percent) < 0.1")"
    printf "whole paint 3840x2160, 65503 samples (ms), on %s | %s of %s | a bare fill of the image %s | median < 2 | %s\n" \
        "$cpu_model" "$(mmm paint_whole_ms)" "$paint_repetitions" "$(mmm paint_bare_fill_ms)" \
        "$(check "$(v paint_whole_ms_median) < 2")"
    printf "waveform view alone (ms) | %s | - | - | -\n" "$(mmm paint_view_ms)"
    printf "card rendering, slowest real chain (x real time) | %s | - | >= 1000 | %s\n" "$(v render_x_realtime)" \
        "$(check "$(v render_x_realtime) >= 1000")"
    printf "card rendering, one-sample blocks (x real time) | %s | - | - | -\n" "$(v render_tiny_blocks_x_realtime)"
    printf "THD+N of a 1 kHz sine played (dB) | %s | the file's 8 bits %s | <= file + 3 dB | %s\n" \
        "$(v thdn_played_db)" "$(v thdn_file_db)" "$(check "$(v thdn_played_db) <= $(v thdn_file_db) + 3")"
    printf "played length against samples / rate (%%) | %s | 0 | within 0.2 %% | %s\n" \
        "$(v duration_error_percent)" "$(check "$(v duration_error_percent) <= 0.2 && $(v duration_error_percent) >= -0.2")"
    for tag in one_u8 one_s16 many_u8 many_s16; do
        printf "corvane-voc wav of 100 MB (%s), time / the faster of ffmpeg and sox by rounds (x) | %s of %s | over ffmpeg %s, over sox %s; medians %s, %s and %s s | median <= 1.0 | %s\n" \
            "${tag/_/ voice, }" "$(mmm voc_${tag}_over_faster)" "$(n voc_${tag}_pairs)" "$(mmm voc_${tag}_over_ffmpeg)" \
            "$(mmm voc_${tag}_over_sox)" "$(v voc_${tag}_corvane_s_median)" "$(v voc_${tag}_ffmpeg_s_median)" \
            "$(v voc_${tag}_sox_s_median)" "$(check "$(v voc_${tag}_over_faster_median) <= 1.0")"
        printf "corvane-voc wav of 100 MB (%s), peak memory (MB) | %s | ffmpeg %s, sox %s | max <= 16 | %s\n" \
            "${tag/_/ voice, }" "$(mmm voc_${tag}_corvane_mb)" "$(mmm voc_${tag}_ffmpeg_mb)" "$(mmm voc_${tag}_sox_mb)" \
            "$(check "$(v voc_${tag}_corvane_mb_max) <= 16")"
    done
    printf "corvane-voc wav peak memory at 1 GB, and of 100 MB to 48 kHz floats (MB) | %s, %s | - | <= 16 | %s\n" \
        "$(v voc_giga_u8_corvane_mb)" "$(v voc_one_f32_48k_corvane_mb)" \
        "$(check "$(v voc_giga_u8_corvane_mb) <= 16 && $(v voc_one_f32_48k_corvane_mb) <= 16")"
    printf "corvane-voc wav, SIGINT, SIGTERM, SIGHUP or SIGQUIT at 0.1 s to its exit (ms) | %s | - | max <= 100 | %s\n" \
        "$(mmm voc_signal_to_exit_ms)" "$(check "$(v voc_signal_to_exit_ms_max) <= 100")"
    printf "corvane-voc play peak memory, 1 MB and 100 MB voices (MB) | %s, %s | - | the same within 2 MB | %s\n" \
        "$(v voc_play_small_mb)" "$(v voc_play_large_mb)" \
        "$(check "$(v voc_play_large_mb) - $(v voc_play_small_mb) <= 2")"
    printf "corvane-voc play of 100 MB, its start to its first sound at the monitor (ms) | %s | - | median <= 50 | %s\n" \
        "$(mmm voc_play_first_sound_ms)" "$(check "$(v voc_play_first_sound_ms_median) <= 50")"
    printf "# sound steps that could not measure: %s\n" "${sound_failed[*]:-none}"
    echo "# also: Continue to the first sample $(mmm continue_to_sound_ms) ms; Pause to quiet in the same tries $(mmm pause_gap_tail_ms) ms"
    echo "# raw figures"
    cat "$results"
} >"$out"
echo "== Results (also in $out) (at $SECONDS s)"
cat "$out"
((${#sound_failed[@]} == 0)) || exit 1
missed=$(grep -c 'MISSED' "$out" || true)
if ((missed > 0)); then
    echo "$missed goal(s) missed"
    exit 3
fi
