#!/usr/bin/env bash
# What a user sees of the program's text and frames on a real X server
# (Xvfb) with a window manager (openbox), the program started with a
# voice file: the About box's purpose line wrapped at word boundaries to
# its control, every line whole on the screen, and a right-aligned label
# of the data settings on its one line; the rate of time constant
# 255, 1000000 Hz, whole on one line beside "Sampling Rate:"; the rate
# bar drawn as Windows draws one: a grey trough, black arrows in raised
# boxes at its ends, the raised thumb box in its black border at the end
# its position (the range's top) gives; the About box and a message box
# in frames of their own drawing, as Windows draws a modal frame, with no
# frame of the window manager's and so none of its minimise, maximise and
# close buttons; the About box without a system menu's box, the message box
# with one, its button plain text without an icon.
#
# The Qt host's inventory says what each label shows; the screenshots,
# kept in OUT_DIR, show that it is on the screen.
#
# Usage: faces_test.sh PROGRAM OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: faces_test.sh PROGRAM OUT_DIR}")
out_dir=${2:?}
here=$(dirname "${BASH_SOURCE[0]}")

tools=(xdotool xprop import openbox)
pid_vars="program_pid wm_pid sound_server_pid"
source "$here/program_session.sh"

shot() { import -window root "$out_dir/$1.png"; }
# Waits until the top-level window TITLE is gone from the inventory.
wait_gone() {
    for _ in $(seq 100); do grep -qE "^window [0-9]+ \"$1\" " "$inventory" || return 0; sleep 0.1; done
    fail "the window $1 stays open"
}
# The rows (or, with "columns", the columns) of a part of a screenshot
# that hold a dark pixel, as a string of 1 and 0: FILE X Y W H [columns].
dark_profile() {
    local size=1x$5!
    [[ ${6:-} == columns ]] && size=$4x1!
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 50% -scale "$size" \
        -depth 8 txt:- | awk 'NR > 1 { gsub(/[(),]/, " "); printf "%s", ($3 < 255 ? 1 : 0) }'
}
# The colour of one pixel of a screenshot, as RRGGBB: FILE X Y.
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[hex:p{0,0}]' info: | cut -c1-6; }
# The number of runs of 1 in a profile: lines of text in a row profile.
bands() { grep -o '1\+' <<<"$1" | wc -l; }

start_window_manager

cd "$work"
# A voice block of 2000 samples at time constant 255, the fastest rate a
# file can state: 1000000 / (256 - 255) Hz.
flat_voice 255 >fast.voc
start_program fast.voc
wait_for "$inventory" '^child STATIC "1000000" 6 .* visible'

echo "== the fastest rate, whole"
wait_for "$inventory" '^lines 6 '
grep -qE '^lines 6 "1000000"$' "$inventory" ||
    fail "the rate shows as $(grep -E '^lines 6 ' "$inventory" | sed -E 's/^lines 6 //'), not 1000000 on one line"
read -r x y w h < <(child_place "$inventory" STATIC 6)
[[ -n ${h:-} ]] || fail "no rate text in the inventory"
for _ in $(seq 50); do
    shot main_window_fast
    columns=$(dark_profile "$out_dir/main_window_fast.png" "$x" "$y" "$w" "$h" columns)
    [[ $columns == *1* ]] && break
    sleep 0.1
done
[[ $columns == *1* ]] || fail "no rate on the screen"
[[ $columns == 0* ]] || fail "the rate is cut at its box's left (columns $columns)"
# Seven digits: seven runs of dark columns.
(($(bands "$columns") == 7)) || fail "$(bands "$columns") digits on the screen, not 7 (columns $columns)"

echo "== the rate bar, as Windows draws it"
read -r x y w h < <(child_place "$inventory" SCROLLBAR 5)
[[ -n ${h:-} ]] || fail "no rate bar in the inventory"
shot="$out_dir/main_window_fast.png"
mid=$((y + h / 2))
# The bar may reach the screen a moment after the rate.
for _ in $(seq 30); do
    [[ $(pixel "$shot" $((x + w / 2)) "$mid") == [Cc]0[Cc]0[Cc]0 ]] && break
    sleep 0.1
    import -window root "$shot"
done
# Time constant 255 is past the range's top, 211: the thumb stands at the
# end, next to the right arrow box.
thumb=$((x + w - 2 * h))
check() {
    local got
    got=$(pixel "$shot" "$2" "$3")
    [[ ${got^^} == "$4" ]] || fail "$1 at $2,$3 is #$got, not #$4"
}
check "the trough" $((x + w / 2)) "$mid" C0C0C0
check "the trough" $((x + h + 2)) "$mid" C0C0C0
check "the left arrow" $((x + h / 2)) "$mid" 000000
check "the left arrow box's border" "$x" "$mid" 000000
check "the left arrow box's face" $((x + 2)) $((y + 2)) C0C0C0
check "the right arrow" $((x + w - h + h / 2)) "$mid" 000000
check "the thumb box's border" "$thumb" "$mid" 000000
check "the thumb box's lit edge" $((thumb + 1)) "$mid" FFFFFF
check "the thumb box's face" $((thumb + h / 2)) "$mid" C0C0C0
check "the thumb box's shaded edge" $((thumb + h - 2)) "$mid" 808080
check "the thumb box's border" $((thumb + h - 1)) "$mid" 000000

echo "== the About box's purpose line, wrapped"
purpose="VOC. File Recorder/Player for the Creative Labs SoundBlaster"
menu_pick '&About...' a
wait_for "$inventory" '^window [0-9]+ "About Corvane" .* visible$'
wait_for "$inventory" '^lines 102 '
# Each line of the label as it shows it, one a line.
lines=$(grep -E '^lines 102 ' "$inventory" | sed -E 's/^lines 102 //' | grep -oE '"[^"]*"' | tr -d '"')
count=$(wc -l <<<"$lines")
((count >= 2)) || fail "the purpose line shows as one line: $lines"
[[ $(paste -sd' ' <<<"$lines") == "$purpose" ]] ||
    fail "the lines are not the text broken at its spaces: $(paste -sd'|' <<<"$lines")"
read -r x y w h < <(child_place "$inventory" STATIC 102)
[[ -n ${h:-} ]] || fail "no purpose line in the inventory"
for _ in $(seq 50); do
    shot about_box
    rows=$(dark_profile "$out_dir/about_box.png" "$x" "$y" "$w" "$h")
    (($(bands "$rows") == count)) && break
    sleep 0.1
done
(($(bands "$rows") == count)) || fail "$(bands "$rows") lines of text on the screen where $count are due"
[[ $rows == 0* && $rows == *0 ]] || fail "a line is cut at the control's top or bottom (rows $rows)"
columns=$(dark_profile "$out_dir/about_box.png" "$x" "$y" "$w" "$h" columns)
[[ $columns == 0* && $columns == *0 ]] || fail "a line is cut at the control's left or right (columns $columns)"
echo "$count lines: $(paste -sd'|' <<<"$lines")"
xdotool key Return
wait_gone "About Corvane"

echo "== a right-aligned label keeps to its one line"
menu_pick '&Settings' d
wait_for "$inventory" '^window [0-9]+ "Record" .* visible$'
wait_for "$inventory" '^child STATIC "Packing Format" '
id=$(grep -E '^child STATIC "Packing Format" ' "$inventory" | sed -E 's/^child STATIC "Packing Format" ([0-9]+) .*/\1/')
wait_for "$inventory" "^lines $id "
grep -qE "^lines $id \"Packing Format\"$" "$inventory" ||
    fail "the label shows as $(grep -E "^lines $id " "$inventory")"
# Its Cancel is no IDCANCEL: found by its text.
read -r x y w h < <(grep -E '^child BUTTON "Cancel" ' "$inventory" | head -1 |
    sed -E 's/.*" [0-9]+ ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/') || fail "no Cancel button"
click_at $((x + w / 2)) $((y + h / 2))
wait_gone "Record"

echo "== the About box's frame: no buttons of the window manager, no system menu"
menu_pick '&About...' a
wait_for "$inventory" '^window [0-9]+ "About Corvane" .* visible$'
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^About Corvane$' | head -1) ||
    fail "no X window for the About box"
# What the window manager adds round a window: nothing.
frame_extents() { xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //'; }
for _ in $(seq 30); do [[ $(frame_extents "$about") == "0, 0, 0, 0" ]] && break; sleep 0.1; done
[[ $(frame_extents "$about") == "0, 0, 0, 0" ]] ||
    fail "the window manager frames the About box ($(frame_extents "$about")), with its buttons"
read -r x y w h < <(place_of "$inventory" '^window [0-9]+ "About Corvane"')
sleep 0.2
shot about_frame
shot="$out_dir/about_frame.png"
check "the frame's black edge" "$x" $((y + h / 2)) 000000
check "the frame's grey border" $((x + 2)) $((y + h / 2)) C0C0C0
caption=$(pixel "$shot" $((x + w / 2)) $((y + 5)))
caption=${caption^^}
[[ $caption == 000080 || $caption == FFFFFF ]] || fail "no caption bar at the About box's top: #$caption"
check "the caption's left end (no system menu's box)" $((x + 7)) $((y + 7)) "$caption"
check "the caption's right end (no buttons)" $((x + w - 8)) $((y + 7)) "$caption"
xdotool key Return
wait_gone "About Corvane"

echo "== a message box's frame and button"
menu_pick '&Edit' u
wait_for "$inventory" '^messagebox "Corvane" "This function is not yet available\." '
box=
for _ in $(seq 50); do
    box=$(xdotool search --onlyvisible --name '^Corvane$' | grep -vx "$main_window" | head -1) && [[ -n $box ]] && break
    sleep 0.1
done
[[ -n $box ]] || fail "no X window for the message box"
for _ in $(seq 30); do [[ $(frame_extents "$box") == "0, 0, 0, 0" ]] && break; sleep 0.1; done
[[ $(frame_extents "$box") == "0, 0, 0, 0" ]] ||
    fail "the window manager frames the message box ($(frame_extents "$box")), with its buttons"
grep -qE '^button "OK" [0-9-]+ [0-9-]+ [0-9]+ [0-9]+$' "$inventory" ||
    fail "the box's button is not a plain OK: $(grep -E '^button ' "$inventory")"
read -r x y w h < <(place_of "$inventory" '^messagebox "Corvane"')
sleep 0.2
shot message_box_frame
shot="$out_dir/message_box_frame.png"
caption=$(pixel "$shot" $((x + w / 2 + 40)) $((y + 5)))
caption=${caption^^}
[[ $caption == 000080 || $caption == FFFFFF ]] || fail "no caption bar at the message box's top: #$caption"
check "the system menu's box" $((x + 7)) $((y + 7)) C0C0C0
check "the caption's right end (no buttons)" $((x + w - 8)) $((y + 7)) "$caption"
xdotool key Return
for _ in $(seq 50); do grep -qE '^messagebox ' "$inventory" || break; sleep 0.1; done
grep -qE '^messagebox ' "$inventory" && fail "the message box stays open"

echo "PASS: what the user sees, on $DISPLAY; screenshots in $out_dir"
