#!/usr/bin/env bash
# The private sound servers the sound tests run against, checked with the
# pa tools and sox alone, on PulseAudio and on PipeWire in turn: the
# defaults are speaker and microphone; a fresh capture from either monitor
# has data within 500 ms of the start; a 1 kHz tone played to the default
# sink is heard, whole, at speaker.monitor, and one played into tone_in is
# what the default source records; the player shows at the server under
# its application.name; when the server's pid is killed, a capture and a
# subscription end on their own within 2 s and every process of the
# server is gone; sound_session_stop leaves none behind; and the empty
# server answers with no sink and no source.  Prints what it measured.
# Exits 77 when a server's tools are missing and no check failed.
#
# Usage: check_sound_session.sh [SERVER...]   (pulseaudio pipewire unless told)
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
servers=("$@")
((${#servers[@]})) || servers=(pulseaudio pipewire)

work=$(mktemp -d /tmp/corvane-sound-session-XXXXXX)
trap 'rm -rf "$work"' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Whether process PID has ended (gone, or a zombie waiting to be reaped).
ended() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    [[ ${stat##*) } == Z* ]]
}
# Milliseconds until the first byte from SOURCE, or "none" within 5 s.
first_data_ms() {
    local start bytes
    start=$(now_ms)
    bytes=$(timeout 5 parec -d "$1" --raw 2>/dev/null | head -c 1 | wc -c) || true
    ((bytes == 1)) && echo $(($(now_ms) - start)) || echo none
}
# RMS amplitude (0 to 1) and rough frequency of 48 kHz mono s16 FILE.
level() { sox -t raw -r 48000 -e signed -b 16 -c 1 "$1" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }
frequency() { sox -t raw -r 48000 -e signed -b 16 -c 1 "$1" -n stat 2>&1 | awk '/Rough +frequency/ {print $3}'; }
# Seconds of FILE (as level) in 10 ms windows whose RMS is above 0.1.
sounding() {
    od -An -v -td2 -w2 "$1" | awk '
        { sum += ($1 / 32768) ^ 2; if (++n == 480) { if (sum / n > 0.01) loud++; sum = n = 0 } }
        END { printf "%.2f\n", loud / 100 }'
}
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v != "" && v >= lo && v <= hi) }'; }

# One server, full then empty, in a subshell of its own: the session's
# exit 77 and its environment end with it.  Its output names each failure;
# a command that fails unchecked ends it with a failure too.
check_server() (
    set -e
    source "$here/../real_window/sound_session.sh"
    trap sound_session_stop EXIT
    failed=0
    fail() { echo "FAIL ($CORVANE_SOUND_SERVER): $*"; failed=1; }
    dir=$work/$CORVANE_SOUND_SERVER
    mkdir -p "$dir"
    sox -n -r 48000 -c 1 -b 16 "$dir/tone.wav" synth 1 sine 1000 vol 0.5
    sox -n -r 48000 -c 1 -b 16 "$dir/feed.wav" synth 20 sine 1000 vol 0.5

    start=$(now_ms)
    sound_session_start "$dir/full"
    echo "started in $(($(now_ms) - start)) ms"
    [[ $(pactl get-default-sink) == speaker ]] || fail "the default sink is $(pactl get-default-sink)"
    [[ $(pactl get-default-source) == microphone ]] || fail "the default source is $(pactl get-default-source)"

    for monitor in speaker.monitor tone_in.monitor; do
        ms=$(first_data_ms "$monitor")
        echo "first data from $monitor: $ms ms"
        within "$ms" 0 500 || fail "the first data from $monitor took $ms ms"
    done

    # The capture asks for no latency, as the tests' captures do, and is
    # ended by a signal: what the server holds back is lost.
    parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 >"$dir/played.s16" &
    capture=$!
    sleep 0.3
    paplay "$dir/tone.wav" &
    player=$!
    sleep 0.3
    pactl list sink-inputs | grep -q 'application.name = "paplay"' ||
        fail "no sink input with application.name paplay"
    wait "$player" || fail "paplay failed"
    sleep 0.3
    kill "$capture"
    wait "$capture" 2>/dev/null || true
    rms=$(level "$dir/played.s16") hz=$(frequency "$dir/played.s16") seconds=$(sounding "$dir/played.s16")
    echo "speaker.monitor heard: RMS $rms, $hz Hz, $seconds s of 1 s"
    within "$rms" 0.1 1 || fail "speaker.monitor heard RMS $rms"
    within "$hz" 990 1010 || fail "speaker.monitor heard $hz Hz"
    within "$seconds" 0.95 1.05 || fail "speaker.monitor heard $seconds s of the 1 s tone"

    paplay -d tone_in "$dir/feed.wav" &
    player=$!
    sleep 0.3
    timeout 1 parec --raw --format=s16le --rate=48000 --channels=1 >"$dir/recorded.s16" || true
    kill "$player"
    wait "$player" 2>/dev/null || true
    rms=$(level "$dir/recorded.s16") hz=$(frequency "$dir/recorded.s16") seconds=$(sounding "$dir/recorded.s16")
    echo "the default source recorded: RMS $rms, $hz Hz, $seconds s in 1 s"
    within "$rms" 0.1 1 || fail "the default source recorded RMS $rms"
    within "$hz" 990 1010 || fail "the default source recorded $hz Hz"
    within "$seconds" 0.85 1.05 || fail "the default source recorded $seconds s of tone in 1 s"

    # The server killed under two clients: each must end by itself.
    parec -d speaker.monitor --raw >/dev/null 2>&1 &
    capture=$!
    pactl subscribe >/dev/null 2>&1 &
    subscriber=$!
    sleep 0.5
    ended "$capture" && fail "parec ended before the server was killed"
    ended "$subscriber" && fail "pactl subscribe ended before the server was killed"
    server=$sound_server_pid processes=("${sound_session_pids[@]}")
    kill -KILL "$server"
    start=$(now_ms)
    declare -A gone=()
    for _ in $(seq 400); do
        for name in capture subscriber; do
            [[ -z ${gone[$name]:-} ]] && ended "${!name}" && gone[$name]=$(($(now_ms) - start))
        done
        [[ -n ${gone[capture]:-} && -n ${gone[subscriber]:-} ]] && break
        sleep 0.005
    done
    echo "after the server's SIGKILL: parec ended in ${gone[capture]:-no} ms, pactl subscribe in ${gone[subscriber]:-no} ms"
    for name in capture subscriber; do
        within "${gone[$name]:-}" 0 2000 || fail "$name did not end within 2 s of the server's death"
        kill "${!name}" 2>/dev/null || true
        wait "${!name}" 2>/dev/null || true
    done
    for _ in $(seq 40); do
        left=()
        for entry in "${processes[@]}"; do ended "${entry%%:*}" || left+=("${entry%%:*}"); done
        ((${#left[@]})) || break
        sleep 0.05
    done
    ((${#left[@]} == 0)) || fail "processes $(ps -o comm= -p "$(IFS=,; echo "${left[*]}")" | xargs) outlive the server"
    sound_session_stop

    sound_session_start_empty "$dir/empty"
    processes=("${sound_session_pids[@]}")
    pactl info >/dev/null || fail "the empty server does not answer"
    sinks=$(pactl list short sinks) sources=$(pactl list short sources)
    [[ -z $sinks ]] || fail "the empty server has sinks: $sinks"
    [[ -z $sources ]] || fail "the empty server has sources: $sources"
    sound_session_stop
    left=()
    for entry in "${processes[@]}"; do ended "${entry%%:*}" || left+=("${entry%%:*}"); done
    ((${#left[@]} == 0)) || fail "sound_session_stop left processes ${left[*]}"
    exit "$failed"
)

status=0 skipped=0
for server in "${servers[@]}"; do
    echo "== $server"
    # Not under || or if, where a failing command would not end it.
    set +e
    CORVANE_SOUND_SERVER=$server check_server
    result=$?
    set -e
    case $result in
        0) ;;
        77) skipped=1 ;;
        *) status=1 ;;
    esac
done
((status == 0 && skipped)) && exit 77
exit "$status"
