#!/usr/bin/env bash
# The program as a screen reader reads it, on a real X server (Xvfb) with a
# private accessibility bus: started with a file, the rate's scroll bar is
# named "Sampling Rate", the file line and the rate line read as text
# ("FILE: first.voc", "Sampling Rate: 8000"), beside the buttons' names;
# a click on the bar's right arrow changes the rate line, and File > Open
# of another file changes the file line.  Read through AT-SPI
# (atspi_probe.py, Debian's python3 with pyatspi).
#
# Usage: screen_reader_test.sh PROGRAM OUT_DIR
set -euo pipefail
here=$(realpath "$(dirname "${BASH_SOURCE[0]}")")
source "$here/session_bus.sh"
under_accessibility_bus "${BASH_SOURCE[0]}" "$@"
program=$(realpath "${1:?usage: screen_reader_test.sh PROGRAM OUT_DIR}")
out_dir=${2:?}

tools=(xdotool sox)
pid_vars="program_pid bus_pid sound_server_pid"
source "$here/program_session.sh"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
bus_pid=$!
probe() { /usr/bin/python3 "$here/atspi_probe.py" "$@"; }

cd "$work"
sox -n -r 8000 -b 8 -e unsigned first.voc synth 1 sine 440 vol 0.8
sox -n -r 11111 -b 8 -e unsigned second.voc synth 0.5 sine 880 vol 0.8
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 CORVANE_QT_INVENTORY=$inventory "$program" first.voc \
    >"$work/program.log" 2>&1 &
program_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' >/dev/null || fail "no window titled Corvane appeared"
wait_for "$inventory" '^child SCROLLBAR "" 5 .* visible'

echo "== started with first.voc"
probe wait 'scroll bar' 'Sampling Rate' label 'FILE: first.voc' label 'Sampling Rate: 8000' \
    label 8000 'push button' Play 'push button' Stop 'push button' Record 'push button' Pause ||
    fail "the screen reader does not read the window's parts"
probe dump >"$out_dir/screen_reader_tree.txt"

echo "== the bar's right arrow: the rate line follows"
read -r x y w h < <(child_place "$inventory" SCROLLBAR 5)
[[ -n ${h:-} ]] || fail "no scroll bar in the inventory"
click_at $((x + w - h / 2)) $((y + h / 2))
# Time constant 131 + 1: 1000000 / 124.
wait_for "$inventory" '^child STATIC "8064" 6 '
probe wait label 'Sampling Rate: 8064' 'scroll bar' 'Sampling Rate' ||
    fail "the rate line does not follow the bar"

echo "== File > Open second.voc: the file line follows"
file_menu o
# The changed rate is not saved: asked first, No.
wait_for "$inventory" '^messagebox "Corvane" "File first.voc not saved'
click_place '^button "&?No"'
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" '^focus EDIT 16$'
xdotool type --delay 30 second.voc
wait_for "$inventory" '^child EDIT "second.voc" 16 '
xdotool key Return
wait_for "$inventory" '^child STATIC "11111" 6 '
probe wait label 'FILE: second.voc' label 'Sampling Rate: 11111' ||
    fail "the file line does not follow the file opened"
probe dump | grep -q '^label|FILE: first.voc$' && fail "the old file line is still read"
echo "the screen reader reads: $(probe dump | grep -E '^(label|scroll bar)\|' | paste -sd';')"
kill "$program_pid"
