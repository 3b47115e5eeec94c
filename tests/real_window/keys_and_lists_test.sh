#!/usr/bin/env bash
# The program's keys and lists as a user meets them, on a real X server
# (Xvfb) with a window manager (openbox), the program started with a voice
# in a directory of voices, one with a name wider than the file list:
# - in the main window, whose message loop does no dialog keys, Tab and
#   Shift+Tab leave the focus where a click put it (on Stop);
# - the file dialog's list shows whole rows only, in a black frame, and
#   the long name cut at the list's edge, with no ellipsis;
# - the data settings' packing list drops below its field, no lower than
#   its template's height reaches (the dialog's bottom), with a scroll bar
#   for the entries that do not fit.
#
# The Qt host's inventory says what is where; the screenshots, kept in
# OUT_DIR, show it on the screen.
#
# Usage: keys_and_lists_test.sh PROGRAM OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: keys_and_lists_test.sh PROGRAM OUT_DIR}")
out_dir=${2:?}

tools=(xdotool import openbox)
pid_vars="program_pid wm_pid sound_server_pid"
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"

shot() { import -window root "$out_dir/keys_and_lists_$1.png"; echo "$out_dir/keys_and_lists_$1.png"; }
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[hex:p{0,0}]' info: | cut -c1-6; }
wait_gone() {
    for _ in $(seq 100); do grep -qE "^window [0-9]+ \"$1\" " "$inventory" || return 0; sleep 0.1; done
    fail "the window $1 stays open"
}
# Input goes in order: once a menu opened with the mouse after a key
# shows, the key has been handled.  The focus stays where it was while the
# menu is open (it is read then); a second click closes the menu.
after_key() {
    click_place '^menu "&About..."'
    wait_for "$inventory" '^popup "&About..." '
    focus=$(grep -E '^focus ' "$inventory" || echo "no focus")
    click_place '^menu "&About..."'
    for _ in $(seq 100); do grep -qE '^popup ' "$inventory" || return 0; sleep 0.1; done
    fail "the menu stays open"
}

start_window_manager
cd "$work"
long=AMMMMMMMMMMMMMMMMMMMMMMMMM.VOC
for name in "$long" B.VOC C.VOC D.VOC E.VOC F.VOC G.VOC H.VOC I.VOC J.VOC K.VOC; do flat_voice 131 >"$name"; done
start_program B.VOC
wait_for "$inventory" '^child STATIC "8000" 6 .* visible'

echo "== Tab in the main window moves no focus"
click_child_named BUTTON Stop 2
wait_for "$inventory" '^focus BUTTON 2$'
for key in Tab Tab shift+Tab; do
    xdotool key "$key"
    after_key
    [[ $focus == "focus BUTTON 2" ]] || fail "$key took the focus from Stop: $focus"
done

echo "== the file list: whole rows, the long name cut at its edge"
file_menu o
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" "^listitem 18 \"$long\" "
read -r lx ly lw lh < <(child_place "$inventory" LISTBOX 18)
[[ -n ${lh:-} ]] || fail "no file list in the inventory"
bottom=$((ly + lh - 1))  # the frame's bottom line
shown=0
while read -r y h; do
    ((y < bottom)) || continue
    ((y + h <= bottom)) || fail "a row shows in part: $y..$((y + h)) in a list whose frame is at $bottom"
    shown=$((shown + 1))
done < <(sed -nE 's/^listitem 18 "[^"]*" [0-9-]+ ([0-9-]+) [0-9]+ ([0-9]+).*/\1 \2/p' "$inventory")
((shown >= 3)) || fail "only $shown rows show"
read -r x y w h < <(place_of "$inventory" "^listitem 18 \"$long\" ")
for _ in $(seq 50); do
    file=$(shot file_list)
    [[ $(pixel "$file" $((lx + lw / 3)) "$bottom") == 000000 ]] && break
    sleep 0.1
done
for edge in "$lx $((ly + lh / 2)) left" "$((lx + lw / 3)) $ly top" "$((lx + lw / 3)) $bottom bottom" \
    "$((lx + lw - 1)) $((ly + lh / 2)) right"; do
    read -r ex ey name <<<"$edge"
    [[ $(pixel "$file" "$ex" "$ey") == 000000 ]] || fail "the list's frame has no black $name edge at $ex,$ey"
done
# The upper half of the long name's row: letters up to the list's edge,
# where an ellipsis would have left only its dots, low in the row.
columns=$(dark_profile_of "$file" $((x + w - 3)) "$y" 3 $((h / 2)))
[[ $columns == *1* ]] || fail "the long name ends before the list's edge: an ellipsis ($columns)"
echo "$shown whole rows in a list $lh high; the long name runs to the edge"
xdotool key Escape
wait_gone "Open/Save Voice File"

echo "== the packing list drops below its field, in its template's height"
menu_pick '&Settings' d
wait_for "$inventory" '^window [0-9]+ "Record" .* visible$'
read -r fx fy fw fh < <(child_place "$inventory" COMBOBOX 3)
[[ -n ${fh:-} ]] || fail "no packing list in the inventory"
for _ in 1 2 3; do
    click_at $((fx + fw / 2)) $((fy + fh / 2))
    for _ in $(seq 20); do grep -qE '^combo 3 [0-9]+ dropped$' "$inventory" && break 2; sleep 0.1; done
done
wait_for "$inventory" '^combolist 3 '
read -r px py pw ph < <(grep -E '^combolist 3 ' "$inventory" | awk '{print $3, $4, $5, $6}')
read -r cx cy cw ch < <(grep -E '^client [0-9]+ ' "$inventory" | tail -1 | awk '{print $3, $4, $5, $6}')
file=$(shot dropped)
((py >= fy + fh && py <= fy + fh + 1)) || fail "the list drops at $py, not below its field ($fy..$((fy + fh)))"
((py + ph <= cy + ch)) || fail "the list runs to $((py + ph)), past the box's height (the dialog's bottom, $((cy + ch)))"
grep -qE '^combolist 3 .* scrolled$' "$inventory" || fail "no scroll bar for the entries below"
rows=$(grep -cE '^comboitem 3 ' "$inventory")
((rows == 11)) || fail "$rows entries, not 11"
echo "the list at $py..$((py + ph)) below its field at $fy..$((fy + fh)), scrolled, in a dialog ending at $((cy + ch))"
xdotool key Escape
for _ in $(seq 50); do grep -qE '^combo 3 [0-9]+ dropped$' "$inventory" || break; sleep 0.1; done
read -r x y w h < <(grep -E '^child BUTTON "Cancel" ' "$inventory" | head -1 |
    sed -E 's/.*" [0-9]+ ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/')
click_at $((x + w / 2)) $((y + h / 2))
wait_gone "Record"

kill "$program_pid"
echo "PASS: keys and lists, on $DISPLAY; screenshots in $out_dir"
