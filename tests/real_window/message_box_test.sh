#!/usr/bin/env bash
# Message boxes as a user meets them on a real X server (Xvfb) with a
# window manager (openbox):
#   - each box opens centred on the screen, the one at start-up too
#     (before the main window has settled), as Windows 3.0 opens them;
#   - its icon is the platform's own picture, pixel for pixel: the stop
#     sign (started with the name of a directory), the exclamation mark
#     (started with a voice file whose header is bad), the "i" balloon
#     (Edit > Undo) and the "?" balloon ("File ... not saved. Save now?");
#   - a long name without spaces is broken inside the box, its text whole
#     on lines that each end inside it, ".voc" and all;
#   - a lone OK is centred under the text, three buttons are a centred
#     row;
#   - only the button with the focus carries the dark default frame, and
#     Tab and Shift+Tab take the frame round with the focus; Escape then
#     answers Cancel and No ends the program.
# The Qt host's inventory (CORVANE_QT_INVENTORY) says what each box shows
# and where; the screenshots, kept in OUT_DIR, show that it is on the
# screen, and xwininfo where X has the box.
#
# Usage: message_box_test.sh PROGRAM ICONS_SOURCE OUT_DIR
# ICONS_SOURCE is the platform's file of the icons' pictures, whose XPM
# the boxes must show.
set -euo pipefail
program=$(realpath "${1:?usage: message_box_test.sh PROGRAM ICONS_SOURCE OUT_DIR}")
icons_source=$(realpath "${2:?}")
out_dir=${3:?}
here=$(dirname "${BASH_SOURCE[0]}")

tools=(xdotool xwininfo import compare openbox sox od)
pid_vars="program_pid wm_pid sound_server_pid"
source "$here/program_session.sh"

# The colour of one pixel of a screenshot, as RRGGBB: FILE X Y.
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[hex:p{0,0}]' info: | cut -c1-6; }
# The picture NAME (kStopPicture, ...) of the icons' source, on the box's
# white, as the PNG file FILE.
icon_picture() {
    awk -v name="$1" '
        index($0, "const char* const " name "[] = {") { on = 1; print "/* XPM */"; print "static char* picture[] = {"; next }
        on && /^};/ { print "};"; exit }
        on { print }' "$icons_source" >"$work/$1.xpm"
    grep -q '"32 32 ' "$work/$1.xpm" || fail "no picture $1 in $icons_source"
    convert "$work/$1.xpm" -background white -flatten "$2"
}
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
shot=$work/shot.png
take_shot() { import -window root "$shot"; }
# The place of the message box's X window: x y.
x_place() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'
}
# Waits until the screenshot shows the box's frame at the inventory's
# place: black at its left and right edges.
wait_drawn() {
    local x=$1 y=$2 w=$3 h=$4
    for _ in $(seq 50); do
        take_shot
        [[ $(pixel "$shot" "$x" $((y + h / 2))) == 000000 && $(pixel "$shot" $((x + w - 1)) $((y + h / 2))) == 000000 ]] &&
            return 0
        sleep 0.1
    done
    fail "the box's frame is not drawn at $x,$y ${w}x$h"
}
# The buttons' row centred in the box: its middle the box's, to a pixel.
check_row_centred() {
    local x y w h first last
    read -r x y w h < <(place_of "$inventory" '^messagebox ')
    first=$(grep -E '^button ' "$inventory" | head -1 | awk '{ print $3 }')
    last=$(grep -E '^button ' "$inventory" | tail -1 | awk '{ print $3 + $5 }')
    local off=$((first + last - 2 * x - w))
    ((off <= 1 && off >= -1)) || fail "the buttons' row ($first to $last) is not centred in the box ($x, $w)"
}
# Checks the message box open now, titled TITLE and saying TEXT, with the
# icon ICON (its name in the inventory) drawn as PICTURE, and keeps its
# screenshot as OUT_DIR/SHOT.png.
check_box() {
    local title=$1 text=$2 icon=$3 picture=$4 name=$5
    local x y w h window wx wy ix iy iw ih lx ly lw lh
    wait_for "$inventory" "^messagebox \"$title\" "
    read -r x y w h < <(place_of "$inventory" '^messagebox ')
    window=$(box_window "$title")
    read -r wx wy < <(x_place "$window")

    echo "   centred on the ${screen_w}x$screen_h screen: ${w}x$h at $wx,$wy"
    ((2 * wx + w - screen_w <= 1 && screen_w - 2 * wx - w <= 1)) ||
        fail "the box $title is not centred across the screen: $wx + $w / 2 against $screen_w / 2"
    ((2 * wy + h - screen_h <= 1 && screen_h - 2 * wy - h <= 1)) ||
        fail "the box $title is not centred down the screen: $wy + $h / 2 against $screen_h / 2"
    [[ "$wx $wy" == "$x $y" ]] || fail "X has the box $title at $wx,$wy, the inventory at $x,$y"
    ((w <= screen_w * 5 / 8 + 8)) || fail "the box is ${w} wide, more than 5/8 of the screen"
    check_row_centred
    wait_drawn "$x" "$y" "$w" "$h"
    cp "$shot" "$out_dir/$name.png"

    echo "   the icon: $icon, the platform's own picture"
    grep -qE "^boxicon $icon " "$inventory" || fail "the box has no $icon icon: $(grep -E '^boxicon ' "$inventory" || true)"
    read -r ix iy iw ih < <(grep -E '^boxicon ' "$inventory" | awk '{ print $3, $4, $5, $6 }')
    ((iw == 32 && ih == 32)) || fail "the icon is ${iw}x$ih"
    ((ix > x && iy > y && ix + iw < x + w && iy + ih < y + h)) || fail "the icon at $ix,$iy is outside the box"
    icon_picture "$picture" "$work/$picture.png"
    convert "$shot" -crop "32x32+$ix+$iy" +repage "$work/shown-icon.png"
    local differ
    differ=$(compare -metric AE "$work/shown-icon.png" "$work/$picture.png" null: 2>&1) || true
    [[ $differ == 0 ]] || fail "the icon shown differs from the picture $picture in $differ pixels"

    echo "   the text whole, on lines inside the box"
    local line lines=() joined=
    read -r lx ly lw lh < <(grep -E '^boxlines ' "$inventory" | awk '{ print $2, $3, $4, $5 }')
    [[ -n ${lh:-} ]] || fail "the inventory tells no lines of the box"
    while IFS= read -r line; do lines+=("${line:1:${#line}-2}"); done < <(grep -E '^boxlines ' "$inventory" | grep -o '"[^"]*"')
    for line in "${lines[@]}"; do joined+=$line; done
    [[ ${joined// /} == "${text// /}" ]] || fail "the box's lines (${lines[*]}) are not its text: $text"
    ((lx > ix + iw && lx + lw <= x + w - 8 && ly > y && ly + lh < y + h)) ||
        fail "the lines at $lx,$ly ${lw}x$lh are not beside the icon inside the box"
    local n=${#lines[@]} i band
    band=$((lh / n))
    for ((i = 0; i < n; i++)); do
        below "$(darkest "$shot" "$lx" $((ly + i * band)) "$lw" "$band")" 0.5 ||
            fail "line $((i + 1)) (${lines[i]}) does not show"
    done
    # Nothing of it beyond its place: the margin up to the frame is blank.
    below "$(darkest "$shot" $((lx + lw)) "$ly" $((x + w - 4 - lx - lw)) "$lh")" 0.5 &&
        fail "the text runs past its place into the box's margin"
    return 0
}
# Checks that only the button LABEL (as the inventory names it, "&No")
# carries the default frame and has the focus, in the inventory and on the
# screen: a dark left edge on it, light ones on the others.
check_framed() {
    local framed=$1 label bx by bw bh edge
    wait_for "$inventory" "^boxfocus \"$framed\"\$"
    wait_for "$inventory" "^boxframed \"$framed\"\$"
    for _ in $(seq 50); do
        take_shot
        local right=1
        while read -r label bx by bw bh; do
            edge=$(darkest "$shot" "$bx" $((by + bh / 2)) 1 1)
            if [[ $label == "\"$framed\"" ]]; then below "$edge" 0.25 || right=0
            else below 0.5 "$edge" || right=0
            fi
        done < <(grep -E '^button ' "$inventory" | awk '{ print $2, $3, $4, $5, $6 }')
        ((right)) && return 0
        sleep 0.1
    done
    cp "$shot" "$out_dir/message_box_framed_wrong.png"
    fail "the dark frame is not on $framed alone: $(grep -E '^(button|boxframed|boxfocus) ' "$inventory")"
}
box_gone() {
    for _ in $(seq 100); do grep -qE '^messagebox ' "$inventory" || return 0; sleep 0.1; done
    fail "the message box stays open"
}

start_window_manager
cd "$work"
# A name without spaces far longer than a box's line.
long=$(printf 'take%.0s' $(seq 60))
mkdir "$long.voc"

echo "== started with a directory of a long name: the stop box at start-up"
CORVANE_QT_INVENTORY=$inventory "$program" "$long.voc" >"$work/program.log" 2>&1 &
program_pid=$!
check_box "Corvane Error" "$long.voc is a directory, not a file!" stop kStopPicture message_box_stop_at_start
(($(grep -E '^boxlines ' "$inventory" | grep -o '"[^"]*"' | wc -l) >= 2)) || fail "the long name did not wrap"
check_framed OK
xdotool key Return
box_gone
wait_for "$inventory" '^child BUTTON "Pause" 4 .* visible'
main_window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -1)

echo "== Edit > Undo: the information box over the window"
menu_pick '&Edit' u
check_box Corvane "This function is not yet available." information kInformationPicture message_box_information
check_framed OK
xdotool key Return
box_gone
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

echo "== started with a voice file whose header is bad: the exclamation box"
printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11' >bad.voc
rm -f "$inventory"
main_window=
CORVANE_QT_INVENTORY=$inventory "$program" bad.voc >"$work/program.log" 2>&1 &
program_pid=$!
check_box "Corvane Error" "Bad file header block!" exclamation kExclamationPicture message_box_exclamation
check_framed OK
xdotool key Return
box_gone
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

echo "== a voice of a long name changed, File > Exit: the question box"
sox -n -r 8000 -b 8 -e unsigned "voice$long.voc" synth 0.5 sine 440 vol 0.5
tc=$(od -An -tu1 -j30 -N1 "voice$long.voc" | tr -d ' ')
rm -f "$inventory"
CORVANE_QT_INVENTORY=$inventory "$program" "voice$long.voc" >"$work/program.log" 2>&1 &
program_pid=$!
wait_for "$inventory" "^child STATIC \"$((1000000 / (256 - tc)))\" 6 .* visible"
main_window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -1)
read -r x y w h < <(child_place "$inventory" SCROLLBAR 5)
click_at $((x + w - h / 2)) $((y + h / 2))
wait_for "$inventory" "^child STATIC \"$((1000000 / (256 - tc - 1)))\" 6 "
file_menu e
check_box Corvane "File voice$long.voc not saved. Save now?" question kQuestionPicture message_box_question
echo "   the frame on the focused button, taken round by Tab and back by Shift+Tab"
check_framed '&Yes'
xdotool key Tab
check_framed '&No'
cp "$shot" "$out_dir/message_box_question_tab.png"
xdotool key Tab
check_framed Cancel
xdotool key Tab
check_framed '&Yes'
xdotool key shift+Tab
check_framed Cancel
xdotool key Escape
box_gone
kill -0 "$program_pid" 2>/dev/null || fail "Escape at Cancel ended the program"
file_menu e
wait_for "$inventory" '^messagebox "Corvane" "File '
wait_for "$inventory" '^boxfocus '
click_place '^button "&?No"'
wait_end "$program_pid" 10 || fail "No did not end the program"
status=0
wait "$program_pid" || status=$?
program_pid=
((status == 0)) || fail "the program ended with $status"

echo "PASS: message boxes as Windows 3.0 shows them, on $DISPLAY; screenshots in $out_dir"
