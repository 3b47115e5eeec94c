#!/usr/bin/env bash
# The data settings dialog on a real X server (Xvfb, no window manager):
# the probe shows the program's main window with a voice at 8000 Hz;
# Settings > Data File opens "Record" over it, modal to it, with 8000 in
# the rate box and "8 bits unpacked" chosen.  Tab takes the focus into the
# rate box, 11025 is typed over it; a mouse press on the drop-down list
# opens it, a click on "2 bits packed" chooses it; a click on Ok closes the
# dialog, and the main window shows 11111, the rate the time constant 166
# gives, on the screen.  The voice then holds the time constant 166 and
# the packing format 3, and counts as changed.
#
# The Qt host's inventory (CORVANE_QT_INVENTORY) says what is where; the
# screenshots, kept in OUT_DIR, show that it is really on the screen.
#
# Usage: data_settings_test.sh PROBE OUT_DIR
set -euo pipefail
probe=$(realpath "${1:?usage: data_settings_test.sh PROBE OUT_DIR}")
out_dir=${2:?}
mkdir -p "$out_dir"
out_dir=$(realpath "$out_dir")

tools=(xdotool import)
pid_vars="probe_pid"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

inventory=$work/inventory
log=$work/probe.log
# x y width height after the quoted text of the first line matching PATTERN.
place_of() {
    grep -E -- "$1" "$inventory" | head -1 | sed -E 's/.*" ([0-9-]+ )?([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\2 \3 \4 \5/'
}
click_at() { xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1; }
field() { sed -n "s/^$1 //p" "$log"; }

CORVANE_QT_INVENTORY=$inventory "$probe" >"$log" 2>"$work/probe-errors.log" &
probe_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' >/dev/null ||
    fail "no X window titled Corvane appeared"
wait_for "$inventory" '^child STATIC "8000" 6 .* visible'

# Settings > Data File.
click_at $(place_of '^menu "&Settings"')
wait_for "$inventory" '^popup "&Settings" '
wait_for "$inventory" '^menuitem "&Settings" "&Data File" enabled'
read -r px py pw ph < <(place_of '^popup "&Settings"')
items=$(grep -cE '^menuitem "&Settings"' "$inventory")
# Data File is the last entry of the popup.
xdotool mousemove $((px + pw / 2)) $((py + ph - ph / (2 * items) - 2)) click 1

wait_for "$inventory" '^window [0-9]+ "Record" .* visible$'
timeout 20 xdotool search --sync --onlyvisible --name '^Record$' >/dev/null ||
    fail "no X window titled Record appeared"
wait_for "$inventory" '^child EDIT "8000" 2 .* visible enabled$'
wait_for "$inventory" '^combo 3 0$'
wait_for "$inventory" '^focus BUTTON 1$'
grep -qE '^child BUTTON "Cancel" 4 .* visible enabled$' "$inventory" || fail "no Cancel (4)"
grep -qE '^child STATIC "Sampling Rate" 101 .* visible' "$inventory" || fail "no label Sampling Rate"
grep -qE '^child STATIC "Packing Format" 102 .* visible' "$inventory" || fail "no label Packing Format"
# Modal: the main window takes no input while the dialog is up.
grep -qE '^child BUTTON "Play" 1 .* disabled$' "$inventory" || fail "the main window's buttons take input under the dialog"

# The rate typed over the selected text of the box.
xdotool key Tab
wait_for "$inventory" '^focus EDIT 2$'
xdotool type --delay 30 11025
wait_for "$inventory" '^child EDIT "11025" 2 '

# The format chosen with the mouse in the opened list.
click_at $(place_of '^child COMBOBOX "[^"]*" 3 ')
wait_for "$inventory" '^combo 3 0 dropped$'
wait_for "$inventory" '^comboitem 3 "2 bits packed" '
import -window root "$out_dir/data_settings_dropped.png"
# A release right after the opening press counts as part of it.
sleep 0.6
click_at $(place_of '^comboitem 3 "2 bits packed" ')
wait_for "$inventory" '^combo 3 3$'
import -window root "$out_dir/data_settings_chosen.png"

click_at $(place_of '^child BUTTON "Ok" 1 ')
for _ in $(seq 100); do grep -qE '^window [0-9]+ "Record" ' "$inventory" || break; sleep 0.1; done
grep -qE '^window [0-9]+ "Record" ' "$inventory" && fail "the dialog stays open after Ok"

# The main window shows the rate the new time constant gives, on the screen.
wait_for "$inventory" '^child STATIC "11111" 6 .* visible'
wait_for "$inventory" '^child BUTTON "Play" 1 .* enabled$'
read -r x y w h < <(place_of '^child STATIC "11111" 6 ')
shot=$out_dir/data_settings_after.png
for _ in $(seq 50); do
    import -window root "$shot"
    below "$(darkest "$shot" "$x" "$y" "$w" "$h")" 0.4 && break
    sleep 0.1
done
below "$(darkest "$shot" "$x" "$y" "$w" "$h")" 0.4 || fail "no rate text drawn where 11111 is"

kill -USR1 "$probe_pid"
timeout 10 tail --pid="$probe_pid" -f /dev/null || fail "the probe did not end"
status=0
wait "$probe_pid" || status=$?
probe_pid=
((status == 0)) || fail "the probe ended with $status"
[[ $(field rate) == 11111 ]] || fail "lSamplingRate is $(field rate), not 11111"
[[ $(field sr) == 166 ]] || fail "the time constant is $(field sr), not 166"
[[ $(field format) == 3 && $(field attr) == 3 ]] || fail "the format is $(field format)/$(field attr), not 3"
[[ $(field saved) == 0 ]] || fail "bDataSaved is $(field saved) after Ok"

echo "PASS: the data settings dialog on $display; screenshots in $out_dir"
