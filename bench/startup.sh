#!/usr/bin/env bash
# Times the start of Corvane against a bare Qt Widgets program, in the same
# run: from the moment the program is started to its first paint that
# shows its own drawing, under Xvfb and on Qt's offscreen platform.  Each
# program writes the wall clock time of that paint (CORVANE_REPORT_FIRST_PAINT);
# the script takes the time just before it starts it.
#
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (defaults: build, 20)
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-20}
corvane=$build/corvane
bare=$build/bench/bare_qt
for program in "$corvane" "$bare"; do
    [[ -x $program ]] || { echo "not built: $program" >&2; exit 1; }
done

# The real-window tests' Xvfb session: a work directory, a private X
# server on a free display, cleanup at exit.
tools=()
pid_vars=program_pid
program_pid=
source "$(dirname "${BASH_SOURCE[0]}")/../tests/real_window/xvfb_session.sh"
display=$DISPLAY

export CORVANE_REPORT_FIRST_PAINT=1
unset PULSE_SERVER

# Milliseconds from start to first paint, one run.
one_run() {
    local platform=$1 log=$work/run.log
    shift
    : >"$log"
    local start
    start=$(date +%s%N)
    (cd "$work" && QT_QPA_PLATFORM=$platform DISPLAY=$display exec "$@" 2>"$log" >/dev/null) &
    program_pid=$!
    for _ in $(seq 2000); do
        grep -q '^first-paint ' "$log" && break
        sleep 0.005
    done
    local painted
    painted=$(sed -nE 's/^first-paint ([0-9]+)$/\1/p' "$log")
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    [[ -n $painted ]] || { echo "no first paint from $* on $platform" >&2; exit 1; }
    echo $(((painted - start) / 1000))
}

# Median and minimum of microsecond figures, in milliseconds.
summary() { sort -n | awk '{ v[NR] = $1 } END { printf "median %6.1f ms   min %6.1f ms", v[int((NR + 1) / 2)] / 1000, v[1] / 1000 }'; }

printf "%-10s %-16s %s\n" "platform" "program" "start to first paint, $runs runs"
for platform in xcb offscreen; do
    for name in corvane bare_qt "bare_qt --text"; do
        command=("$corvane")
        [[ $name == bare_qt* ]] && command=("$bare" ${name#bare_qt})
        one_run "$platform" "${command[@]}" >/dev/null  # warm the caches
        figures=$(for _ in $(seq "$runs"); do one_run "$platform" "${command[@]}"; done)
        printf "%-10s %-16s %s\n" "$platform" "$name" "$(summary <<<"$figures")"
    done
done
