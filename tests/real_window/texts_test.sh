#!/usr/bin/env bash
# Every text whole, with its gap, in the font the host has, on a real X
# server (Xvfb) with a window manager (openbox).  FONT is "default" (the
# system's own) or a family installed here that every font the program
# asks for is made to be (through a fontconfig file of the test's own).
# The program is started with a voice at time constant 255, the fastest
# rate a file can state, 1000000 Hz:
# - the main window's seven-digit rate stands clear of the "Sampling
#   Rate:" the program draws before it;
# - the data settings' right-aligned labels show whole on their one line,
#   "Packing Format" with the stem of its P;
# - the hardware settings' "Driver Version" shows whole on its one line.
#
# The Qt host's inventory says where each text is; the screenshots, kept
# in OUT_DIR, show what of it is on the screen.
#
# Usage: texts_test.sh PROGRAM FONT OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: texts_test.sh PROGRAM FONT OUT_DIR}")
font=${2:?}
out_dir=${3:?}

tools=(xdotool import openbox fc-list)
pid_vars="program_pid wm_pid sound_server_pid"
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"

name=${font// /_}
shot() { import -window root "$out_dir/texts_${name}_$1.png"; echo "$out_dir/texts_${name}_$1.png"; }
# Waits until the top-level window TITLE is gone from the inventory.
wait_gone() {
    for _ in $(seq 100); do grep -qE "^window [0-9]+ \"$1\" " "$inventory" || return 0; sleep 0.1; done
    fail "the window $1 stays open"
}
# The offset of the first (or, with "last", the last) 1 in a profile; -1 for none.
first_dark() { awk -v s="$1" 'BEGIN { print index(s, "1") - 1 }'; }
last_dark() { awk -v s="$1" 'BEGIN { for (i = length(s); i > 0; --i) if (substr(s, i, 1) == "1") break; print i - 1 }'; }

if [[ $font != default ]]; then
    [[ -n $(fc-list "$font") ]] || fail "the font $font is not installed"
    # Every family asked for becomes FONT, on top of the system's setup.
    cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <edit name="family" mode="prepend" binding="strong"><string>$font</string></edit>
  </match>
</fontconfig>
CONF
    export FONTCONFIG_FILE=$work/fonts.conf
fi

start_window_manager
cd "$work"
flat_voice 255 >fast.voc
start_program fast.voc
wait_for "$inventory" '^child STATIC "1000000" 6 .* visible'

echo "== the rate, clear of its label"
read -r x y w h < <(child_place "$inventory" STATIC 6)
[[ -n ${h:-} ]] || fail "no rate text in the inventory"
# The label ends left of the rate's box; the rate is inside it.
room=200
for _ in $(seq 50); do
    file=$(shot main)
    columns=$(dark_profile_of "$file" $((x - room)) "$y" $((room + w)) "$h")
    rate=$(first_dark "${columns:room}")
    label=$(last_dark "${columns:0:room}")
    ((rate >= 0 && label >= 0)) && break
    sleep 0.1
done
((rate >= 0)) || fail "no rate on the screen"
((label >= 0)) || fail "no \"Sampling Rate:\" on the screen left of the rate"
gap=$((room + rate - label - 1))
((gap >= 4)) || fail "\"Sampling Rate:\" comes $gap pixels before the rate (columns ${columns:room-40:80})"
echo "$gap pixels between the label and the rate"

echo "== the data settings' labels, whole"
xdotool key alt+s
wait_for "$inventory" '^popup "&Settings" '
xdotool key d
wait_for "$inventory" '^window [0-9]+ "Record" .* visible$'
for label in "Sampling Rate" "Packing Format"; do
    wait_for "$inventory" "^child STATIC \"$label\" "
    id=$(grep -E "^child STATIC \"$label\" " "$inventory" | sed -E 's/^child STATIC "[^"]*" ([0-9]+) .*/\1/')
    wait_for "$inventory" "^lines $id "
    grep -qE "^lines $id \"$label\"$" "$inventory" ||
        fail "\"$label\" shows as $(grep -E "^lines $id " "$inventory")"
    read -r x y w h < <(child_place "$inventory" STATIC "$id")
    for _ in $(seq 50); do
        file=$(shot record)
        columns=$(dark_profile_of "$file" "$x" "$y" "$w" "$h")
        [[ $columns == *1* ]] && break
        sleep 0.1
    done
    [[ $columns == *1* ]] || fail "no \"$label\" on the screen"
    # Right-aligned: what does not fit is lost at the box's left.
    [[ $columns == 00* ]] || fail "\"$label\" is cut at its box's left (columns $columns)"
done
# Cancel is 4, not IDCANCEL: clicked.
read -r x y w h < <(grep -E '^child BUTTON "Cancel" ' "$inventory" | head -1 |
    sed -E 's/.*" [0-9]+ ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/')
[[ -n ${h:-} ]] || fail "no Cancel button"
click_at $((x + w / 2)) $((y + h / 2))
wait_gone "Record"

echo "== the hardware settings' label, whole"
xdotool key alt+s
wait_for "$inventory" '^popup "&Settings" '
xdotool key h
wait_for "$inventory" '^window [0-9]+ "SoundBlaster Settings" .* visible$'
wait_for "$inventory" '^child STATIC "Driver Version" '
grep -qE '^lines 101 "Driver Version"$' "$inventory" ||
    fail "\"Driver Version\" shows as $(grep -E '^lines 101 ' "$inventory")"
read -r x y w h < <(child_place "$inventory" STATIC 101)
for _ in $(seq 50); do
    file=$(shot hardware)
    columns=$(dark_profile_of "$file" "$x" "$y" "$w" "$h")
    [[ $columns == *1* ]] && break
    sleep 0.1
done
[[ $columns == *1* ]] || fail "no \"Driver Version\" on the screen"
# Left-aligned: what does not fit is lost at the box's right.
[[ $columns == *00 ]] || fail "\"Driver Version\" is cut at its box's right (columns $columns)"
xdotool key Escape
wait_gone "SoundBlaster Settings"

kill "$program_pid"
echo "PASS: every text whole in the $font font, on $DISPLAY; screenshots in $out_dir"
