#!/usr/bin/env bash
# The program under Wayland: weston with its headless back end, Qt's
# Wayland platform, a private sound server and a private accessibility
# bus.  Started with a voice file, it draws it (weston's screenshot shows
# the trace); the About box opens and closes; Play is heard at the
# speaker's monitor as the voice; File > Exit ends it with exit code 0.
# A Wayland client cannot be reached from outside as X clients can, so the
# input goes through the accessibility bus (atspi_probe.py), as a screen
# reader's would.  Screenshots are kept in OUT_DIR.
#
# Usage: wayland_session_test.sh PROGRAM SOUND_PROBE OUT_DIR
set -euo pipefail
here=$(realpath "$(dirname "${BASH_SOURCE[0]}")")
source "$here/session_bus.sh"
under_accessibility_bus "${BASH_SOURCE[0]}" "$@" -- weston weston-screenshooter
program=$(realpath "${1:?usage: wayland_session_test.sh PROGRAM SOUND_PROBE OUT_DIR}")
probe_tool=$(realpath "${2:?}")
out_dir=${3:?}
mkdir -p "$out_dir"
out_dir=$(realpath "$out_dir")

work=$(mktemp -d)
program_pid= weston_pid= bus_pid= capture_pid=
source "$here/sound_session.sh"
cleanup() {
    local name
    for name in program_pid capture_pid bus_pid weston_pid; do
        [[ -n ${!name:-} ]] && kill "${!name}" 2>/dev/null || true
    done
    sound_session_stop
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    local file
    for file in "$work"/inventory "$work"/*.log; do
        [[ -f $file ]] && { echo "--- ${file##*/}:"; tail -n 40 "$file"; }
    done
    exit 1
}
wait_for() {
    local file=$1 pattern=$2
    for _ in $(seq 150); do
        [[ -f $file ]] && grep -qE -- "$pattern" "$file" && return 0
        sleep 0.1
    done
    fail "nothing like '$pattern' in ${file##*/}"
}
probe() { /usr/bin/python3 "$here/atspi_probe.py" "$@"; }

# The sound server's runtime directory (mode 0700) is the compositor's too.
sound_session_start "$work/sound"
unset DISPLAY
weston --no-config --backend=headless-backend.so --use-pixman --debug \
    --socket=corvane-wayland --width=1024 --height=768 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [[ -S $XDG_RUNTIME_DIR/corvane-wayland ]] && break
    kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start"
    sleep 0.1
done
[[ -S $XDG_RUNTIME_DIR/corvane-wayland ]] || fail "weston made no socket"
export WAYLAND_DISPLAY=corvane-wayland
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
bus_pid=$!

cd "$work"
sox -n -r 8000 -b 8 -e unsigned tone.voc synth 1.5 sine 300-2000 vol 0.8
sox tone.voc -t raw -e signed -b 16 -c 1 -r 48000 reference.s16
inventory=$work/inventory
# Without Qt's own title bar: its decoration plugin leaves memory behind
# at exit, which the sanitizer build of the test command reports, and the
# frame is no part of what is tested here.
QT_QPA_PLATFORM=wayland QT_WAYLAND_DISABLE_WINDOWDECORATION=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 CORVANE_QT_INVENTORY=$inventory \
    "$program" tone.voc >"$work/program.log" 2>&1 &
program_pid=$!

echo "== started with tone.voc, drawn"
wait_for "$inventory" '^child STATIC "8000" 6 .* visible'
probe wait label 'FILE: tone.voc' label 'Sampling Rate: 8000' 'scroll bar' 'Sampling Rate' 'push button' Play ||
    fail "the program is not read right on the accessibility bus"
# The window, maximised, fills weston's only output under its panel and
# down to the bottom: the client area white around the buttons, the trace
# dark in its lower part.  A Wayland client does not know where it is on
# the screen, so the client area is placed from the screen's bottom left.
# (weston's kiosk shell would place it exactly, but its screenshots come
# out black.)
dark=0 white=0
for _ in $(seq 50); do
    rm -f wayland-screenshot*.png
    weston-screenshooter >>"$work/screenshooter.log" 2>&1 || true
    shot=$(ls wayland-screenshot*.png 2>/dev/null | head -1)
    if [[ -n $shot ]]; then
        read -r cw ch < <(grep -E '^client ' "$inventory" | head -1 | awk '{print $5, $6}')
        top=$(($(identify -format '%h' "$shot") - ch))
        white=$(convert "$shot" -crop "$((cw / 8))x$((ch / 10))+$((cw / 32))+$((top + ch / 20))" +repage \
            -colorspace Gray -format '%[fx:mean]' info:)
        dark=$(convert "$shot" -crop "$((cw / 2))x$((ch / 5))+$((cw / 4))+$((top + ch * 3 / 4))" +repage \
            -colorspace Gray -threshold 50% -format '%[fx:1-mean]' info:)
        awk -v w="$white" -v d="$dark" 'BEGIN { exit !(w > 0.98 && d > 0.05) }' && break
    fi
    sleep 0.2
done
[[ -n ${shot:-} ]] || fail "weston-screenshooter took no screenshot"
cp "$shot" "$out_dir/wayland_main.png"
awk -v w="$white" -v d="$dark" 'BEGIN { exit !(w > 0.98 && d > 0.05) }' ||
    fail "no window with a trace on the screen: the client area $white bright, $dark of the graph area dark"
echo "the client area is white ($white), the graph area $dark dark"

echo "== About Corvane, through the menu, closed with OK"
probe menu 'About...' 'About Corvane' || fail "the About menu cannot be chosen"
wait_for "$inventory" '^window [0-9]+ "About Corvane" .* visible$'
sleep 0.3
rm -f wayland-screenshot*.png
weston-screenshooter >>"$work/screenshooter.log" 2>&1 && mv wayland-screenshot*.png "$out_dir/wayland_about.png" || true
probe press OK || fail "the About box has no OK to press"
for _ in $(seq 50); do
    grep -qE '^window [0-9]+ "About Corvane" ' "$inventory" || break
    sleep 0.1
done
grep -qE '^window [0-9]+ "About Corvane" ' "$inventory" && fail "the About box stays open"

echo "== Play, heard at the speaker"
parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 >played.s16 &
capture_pid=$!
sleep 0.3
probe press Play || fail "no Play to press"
sleep 2.2
kill "$capture_pid"
wait "$capture_pid" 2>/dev/null || true
capture_pid=
"$probe_tool" matches played.s16 48000 reference.s16 || fail "what the speaker heard is not the voice"

echo "== File > Exit"
probe menu File Exit || fail "File > Exit cannot be chosen"
timeout 10 tail --pid="$program_pid" -f /dev/null || fail "the program did not end after Exit"
status=0
wait "$program_pid" || status=$?
program_pid=
((status == 0)) || fail "the program ended with $status"
echo "PASS: a session under Wayland (weston, headless); screenshot in $out_dir"
