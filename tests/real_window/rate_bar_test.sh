#!/usr/bin/env bash
# The rate bar as a user's mouse meets it, on a real X server (Xvfb) with
# a window manager (openbox), the program started with a voice at 8000 Hz
# (time constant 131):
# - the button held down on the page area right of the thumb pages, a
#   page at a time, until the thumb reaches the pointer, and no further
#   while it stays down;
# - the thumb dragged along the bar follows the mouse and the rate with it;
#   dragged far from the bar it shows back where the drag began, with that
#   rate; brought back near, it follows again; let go far away, it stays
#   where the drag began.
#
# The bar is laid out as Windows lays one out: arrow boxes as long as the
# bar is thick at its ends, the thumb as long, in the trough in proportion
# to the position within 0..211.  The Qt host's inventory says where the
# bar is and where its thumb shows; the screenshots, kept in OUT_DIR, show
# the thumb on the screen.
#
# Usage: rate_bar_test.sh PROGRAM OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: rate_bar_test.sh PROGRAM OUT_DIR}")
out_dir=${2:?}

tools=(xdotool import openbox)
pid_vars="program_pid wm_pid sound_server_pid"
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"

rate_of() { echo $((1000000 / (256 - $1))); }
# Waits until the thumb shows at POSITION with its rate beside the bar.
wait_thumb() {
    wait_for "$inventory" "^thumb 5 $1\$"
    wait_for "$inventory" "^child STATIC \"$(rate_of "$1")\" 6 "
}
# The colour of one pixel of a screenshot, as RRGGBB: FILE X Y.
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[hex:p{0,0}]' info: | cut -c1-6; }
# Waits until the screen shows the thumb's black border at POSITION.
thumb_on_screen() {
    local at=$((x + $(thumb_begin "$1"))) shot=$out_dir/rate_bar_$2.png
    for _ in $(seq 50); do
        import -window root "$shot"
        [[ $(pixel "$shot" "$at" "$mid") == 000000 && $(pixel "$shot" $((at + 1)) "$mid") == [Ff][Ff][Ff][Ff][Ff][Ff] ]] &&
            return 0
        sleep 0.1
    done
    fail "the thumb does not show at $1 ($at, $mid in $shot)"
}

start_window_manager
cd "$work"
flat_voice 131 >voice.voc
start_program voice.voc
wait_for "$inventory" '^child SCROLLBAR "" 5 .* visible enabled'
wait_thumb 131
read -r x y w h < <(child_place "$inventory" SCROLLBAR 5)
[[ -n ${h:-} ]] || fail "no rate bar in the inventory"
mid=$((y + h / 2))
# Where the thumb begins, along the bar, at a position.
thumb_begin() { echo $((h + $1 * (w - 3 * h) / 211)); }
thumb_on_screen 131 start

echo "== a page area held down pages until the thumb reaches the pointer"
pointer=$(($(thumb_begin 180) + h / 3))
# Each page is 16; the paging stops where the pointer is no longer right
# of the thumb.
expected=131 pages=0
while ((pointer >= $(thumb_begin "$expected") + h && expected < 211)); do
    expected=$((expected + 16 > 211 ? 211 : expected + 16))
    pages=$((pages + 1))
done
((pages >= 2)) || fail "the pointer is only $pages pages away"
xdotool mousemove $((x + pointer)) "$mid" mousedown 1
wait_thumb "$expected"
thumb_on_screen "$expected" paged
# Held on, at the pointer: no more pages.
sleep 0.6
grep -qE "^thumb 5 $expected\$" "$inventory" || fail "the thumb went on to $(sed -n 's/^thumb 5 //p' "$inventory")"
grep -qE "^child STATIC \"$(rate_of "$expected")\" 6 " "$inventory" || fail "the rate went on past $(rate_of "$expected")"
xdotool mouseup 1
echo "$pages pages from 131 to $expected, the pointer at $pointer of $w"

echo "== a thumb dragged far from the bar goes back to where it began"
start=$expected
grab=$(($(thumb_begin "$start") + h / 2))
xdotool mousemove $((x + grab)) "$mid" mousedown 1
xdotool mousemove $((x + grab - 300)) "$mid"
for _ in $(seq 100); do
    dragged=$(sed -n 's/^thumb 5 //p' "$inventory")
    [[ -n $dragged && $dragged != "$start" ]] && break
    sleep 0.1
done
((dragged < start)) || fail "the thumb does not follow the mouse (at $dragged)"
wait_thumb "$dragged"
far=$((y + h + 3 * h))
xdotool mousemove $((x + grab - 300)) "$far"
wait_thumb "$start"
thumb_on_screen "$start" far
xdotool mousemove $((x + grab - 300)) $((y + h + h))
wait_thumb "$dragged"
xdotool mousemove $((x + grab - 300)) "$far"
wait_thumb "$start"
xdotool mouseup 1
sleep 0.3
wait_thumb "$start"
thumb_on_screen "$start" released
echo "dragged to $dragged, back at $start when far and after the release"

kill "$program_pid"
echo "PASS: the rate bar under the mouse, on $DISPLAY; screenshots in $out_dir"
