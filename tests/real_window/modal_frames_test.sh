#!/usr/bin/env bash
# Dialogs and message boxes over the program's window on a real X server
# (Xvfb) with a window manager (openbox), as a user meets them:
#   - the window behind a dialog is drawn as it was, not greyed: its menu
#     titles and buttons keep their black text;
#   - a click on that window is refused and the dialog keeps the
#     activation and the keyboard: what is typed after each click reaches
#     the dialog's edit box and its caption stays active; a message box
#     stays active and Enter answers it; once they are closed the window
#     behind is active again;
#   - a tap on a drawn caption moves nothing and the next key acts; a drag
#     moves the frame by the pointer's way;
#   - a message box's system menu holds Move and Close; Move moves the box
#     by the arrow keys (Escape puts it back) or by the pointer until a
#     click; a double click on the menu's box closes the box;
#   - Alt+Space opens the program's system menu, not the window manager's
#     (whose Iconify would hide the box), and does nothing in the About box,
#     which has none.
# The Qt host's inventory says where things are; the screenshots, kept in
# OUT_DIR, show what is drawn.
#
# Usage: modal_frames_test.sh PROGRAM KEYBOARD_GRABBED OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: modal_frames_test.sh PROGRAM KEYBOARD_GRABBED OUT_DIR}")
keyboard_grabbed=$(realpath "${2:?}")
out_dir=${3:?}
here=$(dirname "${BASH_SOURCE[0]}")

tools=(xdotool xprop import openbox)
pid_vars="program_pid wm_pid sound_server_pid"
source "$here/program_session.sh"

shot() { import -window root "$out_dir/$1.png"; }
# The colour of one pixel of a screenshot, as RRGGBB: FILE X Y.
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[hex:p{0,0}]' info: | cut -c1-6; }
# The window the window manager has active, as xdotool names windows.
active_window() { printf '%d' "$(xprop -root _NET_ACTIVE_WINDOW | sed -E 's/.*# (0x[0-9a-f]+).*/\1/')"; }
# Waits until WINDOW is the active one; WHAT names it for the failure.
wait_active() {
    for _ in $(seq 100); do [[ $(active_window) == "$1" ]] && return 0; sleep 0.1; done
    fail "$2 is not the active window (the active one is $(active_window))"
}
# Waits until the top-level window TITLE is gone from the inventory.
wait_gone() {
    for _ in $(seq 100); do grep -qE "^window [0-9]+ \"$1\" " "$inventory" || return 0; sleep 0.1; done
    fail "the window $1 stays open"
}
wait_box_gone() {
    for _ in $(seq 100); do grep -qE '^messagebox ' "$inventory" || return 0; sleep 0.1; done
    fail "$1"
}
wait_no_popup() {
    for _ in $(seq 100); do grep -qE '^popup ' "$inventory" || return 0; sleep 0.1; done
    fail "the menu stays open"
}
# The x y width height of the message box, and its X window.
box_place() { place_of "$inventory" '^messagebox "Corvane" '; }
# Waits until the message box stands at X Y; WHAT says why it should.
wait_box_at() {
    local x y w h
    for _ in $(seq 100); do
        read -r x y w h < <(box_place)
        [[ "$x $y" == "$1 $2" ]] && return 0
        sleep 0.1
    done
    fail "$3: the box is at $x,$y, not $1,$2"
}
# Opens "This function is not yet available." (Edit > Undo) and waits
# until it is active; sets bx by bw bh and box.
open_box() {
    menu_pick '&Edit' u
    wait_for "$inventory" '^messagebox "Corvane" "This function is not yet available\." '
    read -r bx by bw bh < <(box_place)
    box=$(box_window Corvane)
    wait_active "$box" "the message box"
}
# Opens the box's system menu with a click on its box at the caption's
# left, and waits for its entries.
click_system_menu() {
    click_at $((bx + 7)) $((by + 7))
    wait_for "$inventory" '^popup "" '
    wait_for "$inventory" '^menuitem "" '
}
# Waits until the pointer is in the middle of the box's caption, where
# the system menu's Move puts it.
wait_pointer_on_caption() {
    local X Y
    for _ in $(seq 100); do
        eval "$(xdotool getmouselocation --shell)"
        ((X >= bx + bw / 2 - 1 && X <= bx + bw / 2 + 1 && Y > by && Y < by + 30)) && return 0
        sleep 0.1
    done
    fail "Move did not put the pointer in the caption's middle (it is at $X,$Y; the box at $bx,$by, $bw wide)"
}
# Holds Alt down until the program has taken the keyboard, so that the
# window manager's grab of Alt+Space cannot act.
hold_alt() {
    xdotool keydown alt
    for _ in $(seq 100); do "$keyboard_grabbed" && return 0; sleep 0.1; done
    xdotool keyup alt
    fail "with Alt held in $1 the program does not take the keyboard: the window manager has Alt+Space"
}

start_window_manager

cd "$work"
# A voice of 2000 samples at 8000 Hz.
flat_voice 131 >take.voc
start_program take.voc
wait_for "$inventory" '^child BUTTON "Record" 3 .* visible enabled$'
wait_active "$main_window" "the main window"
main_hwnd=$(grep -E '^window [0-9]+ "Corvane" ' "$inventory" | head -1 | awk '{print $2}')
read -r cx cy cw ch < <(grep -E "^client $main_hwnd " "$inventory" | awk '{print $3, $4, $5, $6}')
# A spot of the main window's client area away from its controls and from
# the dialogs, which open at its top left or in the screen's middle.
spot_x=$((cx + cw - 30)) spot_y=$((cy + ch * 55 / 100))

echo "== the window behind a dialog, not greyed"
read -r rx ry rw rh < <(child_place "$inventory" BUTTON 3)
read -r fx fy fw fh < <(place_of "$inventory" '^menu "&File" ')
for _ in $(seq 50); do
    shot owner_alone
    below "$(darkest "$out_dir/owner_alone.png" "$rx" "$ry" "$rw" "$rh")" 0.3 && break
    sleep 0.1
done
below "$(darkest "$out_dir/owner_alone.png" "$rx" "$ry" "$rw" "$rh")" 0.3 || fail "no Record on the screen"
menu_pick '&About...' a
wait_for "$inventory" '^window [0-9]+ "About Corvane" .* visible$'
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^About Corvane$' | head -1) ||
    fail "no X window for the About box"
wait_active "$about" "the About box"
read -r ax ay aw ah < <(place_of "$inventory" '^window [0-9]+ "About Corvane" ')
for _ in $(seq 50); do
    shot owner_behind_about
    [[ $(pixel "$out_dir/owner_behind_about.png" $((ax + aw - 8)) $((ay + 7))) == 000080 ]] && break
    sleep 0.1
done
shot=$out_dir/owner_behind_about.png
[[ $(pixel "$shot" $((ax + aw - 8)) $((ay + 7))) == 000080 ]] || fail "the About box's caption is not drawn active"
# A greyed button or menu title has its text in grey, nothing near black.
below "$(darkest "$shot" "$rx" "$ry" "$rw" "$rh")" 0.3 ||
    fail "the Record button behind the About box is greyed (its darkest text is $(darkest "$shot" "$rx" "$ry" "$rw" "$rh"))"
below "$(darkest "$shot" "$fx" "$fy" "$fw" "$fh")" 0.3 ||
    fail "the File menu behind the About box is greyed (its darkest text is $(darkest "$shot" "$fx" "$fy" "$fw" "$fh"))"
# Still, it takes no input.
grep -qE '^child BUTTON "Record" 3 .* disabled$' "$inventory" || fail "the main window takes input under the About box"

echo "== a tap on the caption moves nothing; the next key acts"
click_at $((ax + aw / 2)) $((ay + 7))
xdotool mousemove_relative 150 100
xdotool key Return
for _ in $(seq 100); do grep -qE '^window [0-9]+ "About Corvane" ' "$inventory" || break; sleep 0.1; done
grep -qE '^window [0-9]+ "About Corvane" ' "$inventory" &&
    fail "after a tap on its caption the About box does not take Enter: it is $(place_of "$inventory" '^window [0-9]+ "About Corvane" ') where it was at $ax $ay"

echo "== a drag on the caption moves the frame by the pointer's way"
menu_pick '&About...' a
wait_for "$inventory" '^window [0-9]+ "About Corvane" .* visible$'
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^About Corvane$' | head -1) ||
    fail "no X window for the About box"
wait_active "$about" "the About box"
read -r ax ay aw ah < <(place_of "$inventory" '^window [0-9]+ "About Corvane" ')
xdotool mousemove $((ax + aw / 2)) $((ay + 7)) mousedown 1
xdotool mousemove_relative 20 10
xdotool mousemove_relative 40 30
xdotool mouseup 1
wait_for "$inventory" "^window [0-9]+ \"About Corvane\" $((ax + 60)) $((ay + 40)) "
xdotool key Return
wait_gone "About Corvane"
wait_active "$main_window" "the main window, after the About box"

echo "== a click on the window behind the data settings is refused; the dialog keeps the keyboard"
menu_pick '&Settings' d
wait_for "$inventory" '^window [0-9]+ "Record" .* visible$'
record=$(timeout 10 xdotool search --sync --onlyvisible --name '^Record$' | head -1) ||
    fail "no X window for the data settings"
wait_active "$record" "the data settings"
wait_for "$inventory" '^focus BUTTON 1$'
xdotool key Tab
wait_for "$inventory" '^focus EDIT 2$'
read -r dx dy dw dh < <(place_of "$inventory" '^window [0-9]+ "Record" ')
((spot_x < dx || spot_x >= dx + dw || spot_y < dy || spot_y >= dy + dh)) || fail "the spot to click is on the dialog"
# Each digit typed after a click: the program has had the click before the
# digit, so from the second round on a dialog that lost the keyboard to the
# click never gets it.
typed=
for round in 1 2 3; do
    click_at "$spot_x" "$spot_y"
    xdotool key 1
    typed+=1
    for _ in $(seq 100); do grep -qE "^child EDIT \"$typed\" 2 " "$inventory" && break; sleep 0.1; done
    grep -qE "^child EDIT \"$typed\" 2 " "$inventory" ||
        fail "after click $round on the window behind, typing does not reach the dialog (active: $(active_window), the dialog $record)"
done
[[ $(active_window) == "$record" ]] || fail "the clicks took the activation from the data settings"
shot data_settings_after_clicks
[[ $(pixel "$out_dir/data_settings_after_clicks.png" $((dx + dw - 8)) $((dy + 7))) == 000080 ]] ||
    fail "the data settings' caption is not drawn active after the clicks"
read -r x y w h < <(grep -E '^child BUTTON "Cancel" ' "$inventory" | head -1 |
    sed -E 's/.*" [0-9]+ ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/')
[[ -n ${h:-} ]] || fail "no Cancel in the data settings"
click_at $((x + w / 2)) $((y + h / 2))
wait_gone "Record"
wait_active "$main_window" "the main window, after the data settings"

echo "== a click on the window behind a message box is refused; Enter answers the box"
open_box
click_at "$spot_x" "$spot_y"
click_at "$spot_x" "$spot_y"
wait_active "$box" "the message box, after clicks on the window behind"
shot message_box_after_clicks
[[ $(pixel "$out_dir/message_box_after_clicks.png" $((bx + bw - 8)) $((by + 7))) == 000080 ]] ||
    fail "the message box's caption is not drawn active after the clicks"
xdotool key Return
wait_box_gone "Enter does not answer the message box after clicks on the window behind"
wait_active "$main_window" "the main window, after the message box"

echo "== the message box's system menu: Move and Close"
open_box
click_system_menu
shot message_box_system_menu
entries=$(grep -E '^menuitem "" ' "$inventory" | sed -E 's/^menuitem "" //')
[[ $entries == $'"&Move" enabled\n"&Close\tAlt+F4" enabled' ]] ||
    fail "the system menu holds $(paste -sd'|' <<<"$entries"), not Move and Close"

echo "== Move by the arrow keys, and Enter keeps the place"
xdotool key m
wait_no_popup
wait_pointer_on_caption
xdotool key Right Right Right Down Down
wait_box_at $((bx + 24)) $((by + 16)) "three steps right and two down"
xdotool key Return
# The move is over: this Enter is the box's.
xdotool key Return
wait_box_gone "the second Enter after Move does not answer the box"

echo "== Move by the arrow keys, and Escape puts the box back"
open_box
click_system_menu
xdotool key m
wait_no_popup
wait_pointer_on_caption
xdotool key Left Left Up
wait_box_at $((bx - 16)) $((by - 8)) "two steps left and one up"
xdotool key Escape
wait_box_at "$bx" "$by" "Escape in the move"
grep -qE '^messagebox ' "$inventory" || fail "Escape in the move answered the box"

echo "== Move by the pointer, until a click"
click_system_menu
xdotool key m
wait_no_popup
wait_pointer_on_caption
xdotool mousemove_relative 40 30
wait_box_at $((bx + 40)) $((by + 30)) "the pointer moved 40, 30"
xdotool click 1
xdotool key Return
wait_box_gone "Enter after the move's click does not answer the box"

echo "== a double click on the system menu's box closes the box"
open_box
xdotool mousemove $((bx + 7)) $((by + 7)) click --repeat 2 --delay 80 1
wait_box_gone "a double click on the system menu's box leaves the box open"
wait_no_popup

echo "== Alt+Space opens the program's system menu"
open_box
hold_alt "the message box"
xdotool key space
xdotool keyup alt
wait_for "$inventory" '^popup "" '
wait_for "$inventory" '^menuitem "" "&Move" enabled$'
shot message_box_alt_space
xdotool key Escape
wait_no_popup
grep -qE '^messagebox ' "$inventory" || fail "the box went with its menu"
wait_active "$box" "the message box, after its menu"
xdotool key Return
wait_box_gone "Enter after the system menu does not answer the box"

echo "== Alt+Space in the About box, which has no system menu, does nothing"
menu_pick '&About...' a
wait_for "$inventory" '^window [0-9]+ "About Corvane" .* visible$'
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^About Corvane$' | head -1) ||
    fail "no X window for the About box"
wait_active "$about" "the About box"
hold_alt "the About box"
xdotool key space
xdotool keyup alt
# With a menu of the window manager's open, Enter would be that menu's.
xdotool key Return
wait_gone "About Corvane"
grep -qE '^popup ' "$inventory" && fail "Alt+Space opened a menu in the About box"

echo "PASS: dialogs and message boxes over the program's window, on $DISPLAY; screenshots in $out_dir"
