#!/usr/bin/env bash
# The built program on a real X server (Xvfb, no window manager): a
# top-level window titled "Corvane" covering the screen, with the menus
# File, Edit, Settings, About... and the buttons Play, Stop, Record and
# Pause; a click on File opens its popup; a second copy is refused while
# the first runs; Record, Start and Stop record from a private sound
# server's microphone with "Recording..." on the screen meanwhile; a
# close request ends the program with exit code 0.
#
# The Qt host's inventory (CORVANE_QT_INVENTORY) says what is where; the
# screenshots show that it is really on the screen.  They are kept in
# OUT_DIR.
#
# Usage: main_window_test.sh PROGRAM CLOSE_REQUEST_TOOL OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: main_window_test.sh PROGRAM CLOSE_REQUEST_TOOL OUT_DIR}")
close_request=$(realpath "${2:?}")
out_dir=${3:?}
mkdir -p "$out_dir"
out_dir=$(realpath "$out_dir")

tools=(xdotool xprop import)
pid_vars="first_pid second_pid sound_server_pid"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
# The card needs a sound server to initialise: a private one.
source "$(dirname "${BASH_SOURCE[0]}")/sound_session.sh"
sound_session_start "$work/sound"

# The fields of an inventory line: x y width height after the quoted text.
place_of() { grep -E -- "$2" "$1" | head -1 | sed -E 's/.*" ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'; }
# The same for a child, whose identifier comes first.
child_place() { grep -E -- "^child BUTTON \"$2\" " "$1" | head -1 | sed -E 's/.*" [0-9]+ ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'; }

# The driver file is found beside the program; the current directory is
# an empty one.
cd "$work"
CORVANE_QT_INVENTORY=$work/inventory "$program" >"$work/first.log" 2>&1 &
first_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -1) ||
    fail "no window titled Corvane appeared"
inventory=$work/inventory
wait_for "$inventory" '^child BUTTON "Pause" 4 .* visible'

# The window, maximised by the program itself, covers the screen.
grep -qE '^window [0-9]+ "Corvane" 0 0 1024 768 visible$' "$inventory" ||
    fail "the main window does not cover the 1024 x 768 screen"
read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$window" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
[[ "$wx $wy $ww $wh" == "0 0 1024 768" ]] || fail "the X window is at $wx,$wy, $ww x $wh"

# The window's icon is VANTO: 32 x 32, a white reel above the cyan body.
icon=$(xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -d ' ' | tr ',' '\n')
pixel() { sed -n "$((3 + $2 * 32 + $1))p" <<<"$icon"; }
[[ $(sed -n 1,2p <<<"$icon" | paste -sd' ') == "32 32" ]] || fail "the window has no 32 x 32 icon"
(($(pixel 4 7) == 0xFFFFFFFF)) || fail "the icon's left reel is not white"
(($(pixel 27 7) == 0xFFFFFFFF)) || fail "the icon's right reel is not white"
(($(pixel 5 20) == 0xFF00FFFF)) || fail "the icon's body is not cyan"

# The inventory is written as soon as Qt has the widgets; the X server
# may draw them a moment later.
shot=$out_dir/main_window.png
read -r x y w h < <(child_place "$inventory" Pause)
for _ in $(seq 50); do
    import -window root "$shot"
    below "$(mean "$shot" "$x" "$y" "$w" "$h")" 0.99 && break
    sleep 0.1
done

# The menus, in order, and each title's text on the screen.
menus=$(grep -E '^menu ' "$inventory" | sed -E 's/^menu "([^"]*)".*/\1/' | paste -sd'|')
[[ $menus == "&File|&Edit|&Settings|&About..." ]] || fail "the menu bar holds $menus"
for title in '&File' '&Edit' '&Settings' '&About...'; do
    read -r x y w h < <(place_of "$inventory" "^menu \"$title\"")
    below "$(darkest "$shot" "$x" "$y" "$w" "$h")" 0.4 || fail "no text where the menu $title is"
done

# The four buttons, where the layout puts them, drawn on the screen; the
# white client area around them.
for button in Play Stop Record Pause; do
    read -r x y w h < <(child_place "$inventory" "$button")
    ((w > 20 && h > 20)) || fail "the $button button is $w x $h"
    below "$(mean "$shot" "$x" "$y" "$w" "$h")" 0.99 || fail "nothing drawn where the $button button is"
    below "$(darkest "$shot" $((x + w / 4)) $((y + h / 3)) $((w / 2)) $((h / 3)))" 0.4 ||
        fail "no label on the $button button"
done
grep -qE '^child BUTTON "Play" 1 204 131 102 74 visible enabled$' "$inventory" ||
    fail "the Play button is not at (204, 112) in the 1024 x 749 client area"
grep -qE '^child BUTTON "Start" 7 .* hidden' "$inventory" || fail "the Start button shows"
[[ $(mean "$shot" 800 500 200 200) == 1 ]] || fail "the client area is not white"

# A click on File opens its popup, with the file commands in it.
read -r x y w h < <(place_of "$inventory" '^menu "&File"')
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
wait_for "$inventory" '^popup "&File" '
read -r px py pw ph < <(place_of "$inventory" '^popup "&File"')
items=$(grep -E '^menuitem "&File"' "$inventory" | sed -E 's/^menuitem "&File" "([^"]*)".*/\1/' | paste -sd'|')
[[ $items == "&Open|&Save|Save &As|&Exit" ]] || fail "the File menu holds $items"
for _ in $(seq 50); do
    import -window root "$out_dir/file_menu.png"
    below "$(mean "$out_dir/file_menu.png" "$px" "$py" "$pw" "$ph")" 0.97 && break
    sleep 0.1
done
below "$(mean "$out_dir/file_menu.png" "$px" "$py" "$pw" "$ph")" 0.97 || fail "the File popup is not on the screen"
[[ $(mean "$shot" "$px" "$py" "$pw" "$ph") == 1 ]] || fail "the popup's place was not white before"
xdotool key Escape
for _ in $(seq 50); do grep -q '^popup ' "$inventory" || break; sleep 0.1; done
grep -q '^popup ' "$inventory" && fail "the File popup stays open after Escape"

# Record shows Start and disables the others; Start records (the private
# server's microphone) with "Recording..." drawn below the buttons; Stop ends it, hides
# Start and leaves the program running.
click_child() {
    local x y w h
    read -r x y w h < <(child_place "$inventory" "$1")
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
click_child Record
wait_for "$inventory" '^child BUTTON "Start" 7 .* visible enabled$'
grep -qE '^child BUTTON "Play" 1 .* disabled$' "$inventory" || fail "Play stays enabled while a recording is armed"
click_child Start
wait_for "$inventory" '^child BUTTON "Start" 7 .* visible disabled$'
grep -qE '^child BUTTON "Stop" 2 .* enabled$' "$inventory" || fail "Stop is not enabled while recording"
grep -qE '^menu "&File" .* grayed$' "$inventory" || fail "the File menu is not grayed while recording"
# The text's cell row: three quarters down the client area.
read -r cx cy cw ch < <(grep -E '^client ' "$inventory" | head -1 | awk '{print $3, $4, $5, $6}')
text_y=$((cy + ch * 3 / 4))
for _ in $(seq 50); do
    import -window root "$out_dir/recording.png"
    below "$(darkest "$out_dir/recording.png" $((cx + cw / 2 - 100)) "$text_y" 200 12)" 0.4 && break
    sleep 0.1
done
below "$(darkest "$out_dir/recording.png" $((cx + cw / 2 - 100)) "$text_y" 200 12)" 0.4 || fail "no \"Recording...\" on the screen"
sleep 0.5
click_child Stop
wait_for "$inventory" '^child BUTTON "Start" 7 .* hidden'
wait_for "$inventory" '^child BUTTON "Play" 1 .* enabled$'
kill -0 "$first_pid" 2>/dev/null || fail "the program ended after the recording stopped"

CORVANE_QT_INVENTORY=$work/inventory2 "$program" >"$work/second.log" 2>&1 &
second_pid=$!
wait_for "$work/inventory2" '^messagebox "Corvane Error" "Only one copy of this program will run at a time!"'
grep -q '^window ' "$work/inventory2" && fail "the second copy made a window"
read -r x y w h < <(place_of "$work/inventory2" '^button "')
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
status=0
timeout 10 tail --pid="$second_pid" -f /dev/null || fail "the second copy did not end"
wait "$second_pid" || status=$?
second_pid=
((status == 0)) || fail "the second copy ended with $status"

# The close request from the window manager's side ends it with 0.
close_and_wait "$window" "$first_pid"
first_pid=

echo "PASS: the main window on $display; screenshots in $out_dir"
