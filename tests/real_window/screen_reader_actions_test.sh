#!/usr/bin/env bash
# What a screen reader does to the program goes through the program as the
# user's click, scroll or typing would, on a real X server (Xvfb) with a
# window manager (openbox) and a private accessibility bus; read and driven
# through AT-SPI (atspi_probe.py, Debian's python3 with pyatspi).
#
# The card's jumpers are away from the driver file's (BLASTER=A220 I5; the
# file says IRQ 7), so the hardware settings open at the start.  Their
# radio buttons are radio buttons to the reader, 220 and 7 checked; the
# reader's Toggle of 5 checks 5 and unchecks 7, as a click does, and its
# Press of OK initialises the card ("Save settings?", not "IRQ for DMA
# fails!").  In the main window no stale line lies below the screen's edge
# (one "0_", on the screen), and the bar's Increase steps the rate as its
# arrow does (8064 Hz).  In the data settings the rate box is named
# "Sampling Rate" and the list "Packing Format"; a rate the reader sets is
# the one Ok takes (11025 Hz: 11111 shown).  In the file dialog the name box
# is named "Open File Name"; the reader's Toggle of ".SND" changes the name
# to "*.SND" as a click does, its selection of "[..]" puts "../*.SND" there
# as a click does, and its SetFocus on Cancel is the dialog's focus: Enter
# then cancels.
#
# Usage: screen_reader_actions_test.sh PROGRAM OUT_DIR
set -euo pipefail
here=$(realpath "$(dirname "${BASH_SOURCE[0]}")")
source "$here/session_bus.sh"
under_accessibility_bus "${BASH_SOURCE[0]}" "$@"
program=$(realpath "${1:?usage: screen_reader_actions_test.sh PROGRAM OUT_DIR}")
out_dir=${2:?}

tools=(xdotool xprop openbox sox)
pid_vars="program_pid bus_pid wm_pid sound_server_pid"
source "$here/program_session.sh"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
bus_pid=$!
probe() { /usr/bin/python3 "$here/atspi_probe.py" "$@"; }
# The checked objects of ROLE, sorted, comma-separated.
checked() { probe checked "$1" | sort | paste -sd,; }
# Waits until the checked objects of ROLE are WANTED (as `checked` puts them).
wait_checked() {
    for _ in $(seq 100); do [[ $(checked "$1") == "$2" ]] && return 0; sleep 0.1; done
    fail "the checked ${1}s are '$(checked "$1")', not '$2'"
}
wait_gone() {
    for _ in $(seq 100); do grep -qE "^window [0-9]+ \"$1\" " "$inventory" || return 0; sleep 0.1; done
    fail "the window $1 stays open"
}

start_window_manager
cd "$work"
sox -n -r 8000 -b 8 -e unsigned first.voc synth 1 sine 440 vol 0.8
export BLASTER="A220 I5 D1 T3"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 CORVANE_QT_INVENTORY=$inventory "$program" first.voc \
    >"$work/program.log" 2>&1 &
program_pid=$!
# Message boxes are answered through the reader too: a click could come
# before the box is at its place on the screen.
wait_for "$inventory" '^messagebox "Corvane Error" "Error initializing voice card!"'
probe press OK || fail "the reader cannot answer the message box"

echo "== the hardware settings: radio buttons, toggled through the program"
wait_for "$inventory" '^window [0-9]+ "SoundBlaster Settings" .* visible$'
wait_for "$inventory" '^child BUTTON "260" 25 .* visible enabled$'
probe wait 'radio button' 2 'radio button' 3 'radio button' 5 'radio button' 7 \
    'radio button' 210 'radio button' 260 'push button' OK ||
    fail "the reader does not read the hardware settings' radio buttons as radio buttons"
probe dump | grep -q '^check box|' && fail "the reader reads radio buttons as check boxes"
wait_checked 'radio button' 220,7
probe act 'radio button' 5 Toggle || fail "the reader cannot toggle IRQ 5"
wait_for "$inventory" '^checked 12$'
wait_checked 'radio button' 220,5
grep -qx 'checked 13' "$inventory" && fail "IRQ 7 stays checked beside 5"
probe act 'push button' OK Press || fail "the reader cannot press OK"
for _ in $(seq 100); do grep -q '^messagebox ' "$inventory" && break; sleep 0.1; done
grep -q '^messagebox "Corvane" "Save settings?"' "$inventory" ||
    fail "OK with IRQ 5 did not initialise the card"
probe press No || fail "the reader cannot answer Save settings?"
wait_gone "SoundBlaster Settings"

echo "== the main window: no stale line, the bar's Increase"
wait_for "$inventory" '^child STATIC "8000" 6 .* visible'
probe wait label 'Sampling Rate: 8000' 'scroll bar' 'Sampling Rate' ||
    fail "the reader does not read the main window"
read -r screen_height < <(xdotool getdisplaygeometry | awk '{print $2}')
zeros=$(probe places | grep -c '^label|0_|' || true)
((zeros == 1)) || fail "the reader reads $zeros lines \"0_\", not one: $(probe places | grep '^label|0_|' | paste -sd';')"
probe places | awk -F'|' -v bottom="$screen_height" '$1 == "label" { split($3, p, " "); if (p[2] + p[4] > bottom) { print; bad = 1 } } END { exit bad }' ||
    fail "a line the reader reads lies below the screen's edge ($screen_height)"
probe act 'scroll bar' 'Sampling Rate' Increase || fail "the reader cannot step the bar"
# Time constant 131 + 1: 1000000 / 124.
wait_for "$inventory" '^child STATIC "8064" 6 '
probe wait label 'Sampling Rate: 8064' || fail "the rate line does not follow the bar"

echo "== the data settings: the fields' names, a rate the reader sets"
menu_pick '&Settings' d
wait_for "$inventory" '^window [0-9]+ "Record" .* visible$'
wait_for "$inventory" '^child EDIT "8064" 2 '
probe wait text 'Sampling Rate' 'combo box' 'Packing Format' ||
    fail "the reader does not name the rate box and the packing list by their labels"
probe settext text 'Sampling Rate' 11025 || fail "the reader cannot set the rate"
wait_for "$inventory" '^child EDIT "11025" 2 '
probe act 'push button' Ok Press || fail "the reader cannot press Ok"
wait_gone Record
# 11025 Hz is the time constant 166: 1000000 / 90.
wait_for "$inventory" '^child STATIC "11111" 6 '

echo "== the file dialog: the name box, the file type, the focus"
file_menu o
# The changed rate is not saved: asked first, No.
wait_for "$inventory" '^messagebox "Corvane" "File first.voc not saved'
probe press No || fail "the reader cannot answer the question"
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" '^child EDIT "\*\.VOC" 16 '
probe wait text 'Open File Name' 'radio button' .VOC 'radio button' .SND ||
    fail "the reader does not name the file dialog's name box and file types"
wait_checked 'radio button' .VOC
probe act 'radio button' .SND Toggle || fail "the reader cannot toggle .SND"
wait_for "$inventory" '^child EDIT "\*\.SND" 16 '
wait_checked 'radio button' .SND
# The reader's selection of the parent directory is a click on it.
probe act 'list item' '[..]' Toggle || fail "the reader cannot select [..]"
wait_for "$inventory" '^child EDIT "\.\./\*\.SND" 16 '
probe act 'push button' Cancel SetFocus || fail "the reader cannot focus Cancel"
wait_for "$inventory" '^focus BUTTON 2$'
xdotool key Return
wait_gone "Open/Save Voice File"
grep -q '^messagebox ' "$inventory" && fail "a message box is open after the file dialog's Cancel"

echo "the reader reads: $(probe dump | grep -E '^(label|scroll bar|radio button|text|combo box)\|' | paste -sd';')"
kill "$program_pid"
echo "PASS: what the screen reader did went through the program"
