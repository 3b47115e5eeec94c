#!/usr/bin/env bash
# The hardware settings dialog of the built program on a real X server
# (Xvfb) with a private sound server, the card's jumpers set away from the
# built driver file (BLASTER=A240 I5; the file says 220 and 7): the program
# starts with "Error initializing voice card!", then the dialog
# "SoundBlaster Settings" with the driver's version and 220 and 7 checked;
# 240 and 5 chosen with the mouse and OK initialise the card (a first OK
# with only 240 chosen says "IRQ for DMA fails!").  The driver the program
# loads is installed read-only (a copy of the built one in the system data
# directory), and the program starts elsewhere, as from a launcher:
# "Save settings?" Yes writes the user's data directory's ct-voice.drv with
# 0x240 and 5 and otherwise the driver's bytes, and nothing into the
# current directory; the next start initialises without a question, and a
# VOC that sox wrote, opened and played, is heard at the speaker's monitor.
# A third start with the card at 250 saves 250 back into the file it
# loaded, the user's.  The Qt host's inventory (CORVANE_QT_INVENTORY) says
# where things are; screenshots are kept in OUT_DIR.
#
# Usage: hardware_settings_test.sh PROGRAM SOUND_PROBE CLOSE_REQUEST_TOOL OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: hardware_settings_test.sh PROGRAM SOUND_PROBE CLOSE_REQUEST_TOOL OUT_DIR}")
probe=$(realpath "${2:?}")
close_request=$(realpath "${3:?}")
out_dir=${4:?}
mkdir -p "$out_dir"
out_dir=$(realpath "$out_dir")
here=$(dirname "${BASH_SOURCE[0]}")
# The driver file the program finds beside itself.
built_driver=$(dirname "$program")/ct-voice.drv
[[ -f $built_driver ]] || { echo "FAIL: no ct-voice.drv beside $program"; exit 1; }

tools=(xdotool import sox parec od cmp)
pid_vars="program_pid capture_pid sound_server_pid"
source "$here/xvfb_session.sh"
source "$here/sound_session.sh"
trap 'sound_session_stop; cleanup' EXIT
sound_session_start "$work/sound"

place_of() { grep -E -- "$2" "$1" | head -1 | sed -E 's/.*" ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'; }
child_place() { grep -E -- "^child $2 \"$3\" $4 " "$1" | head -1 | sed -E 's/.*" [0-9]+ ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'; }
click_at() { xdotool mousemove "$1" "$2" click 1; }
# Clicks the child of class CLASS with text TEXT and identifier ID.
click_child() {
    local x y w h
    read -r x y w h < <(child_place "$inventory" "$1" "$2" "$3")
    [[ -n ${h:-} ]] || fail "no $1 \"$2\" $3 to click"
    click_at $((x + w / 2)) $((y + h / 2))
}
# Clicks the button whose text matches PATTERN in the message box open now.
click_box_button() {
    local x y w h
    read -r x y w h < <(place_of "$inventory" "^button \"$1\"")
    [[ -n ${h:-} ]] || fail "the message box has no button like $1"
    click_at $((x + w / 2)) $((y + h / 2))
}
# Ends the program through the window manager's close request and checks
# its exit status.
close_program() {
    local window
    window=$(timeout 10 xdotool search --onlyvisible --name '^Corvane$' | head -1) || fail "no Corvane window to close"
    close_and_wait "$window" "$program_pid"
    program_pid=
}
# One byte of a file, in decimal: FILE OFFSET.
byte_at() { od -An -tu1 -j"$2" -N1 "$1" | tr -d ' '; }

# The program starts in a directory of its own, where the driver file is
# not: it loads the installed one, which it may not write.
mkdir -p "$work/cwd" "$work/system/corvane"
installed=$work/system/corvane/ct-voice.drv
saved=$work/data/corvane/ct-voice.drv
cp "$built_driver" "$installed"
chmod 444 "$installed"
export XDG_DATA_DIRS=$work/system XDG_DATA_HOME=$work/data
cd "$work/cwd"
export BLASTER="A240 I5 D1 T3"

echo "== first start: the card is not where the driver says"
inventory=$work/inventory-first
CORVANE_QT_INVENTORY=$inventory "$program" >"$work/first.log" 2>&1 &
program_pid=$!
wait_for "$inventory" '^messagebox "Corvane Error" "Error initializing voice card!"'
import -window root "$out_dir/hardware_error.png"
click_box_button '&?OK'

wait_for "$inventory" '^window [0-9]+ "SoundBlaster Settings" .* visible$'
timeout 20 xdotool search --sync --onlyvisible --name '^SoundBlaster Settings$' >/dev/null ||
    fail "no X window titled SoundBlaster Settings appeared"
wait_for "$inventory" '^child BUTTON "240" 23 .* visible enabled$'
# The built driver is version 1.0; its file says 220 and IRQ 7.
grep -qE '^child STATIC "1\.0" 5 .* visible' "$inventory" || fail "the dialog does not show the version 1.0"
grep -qx 'checked 21' "$inventory" || fail "220 is not checked"
grep -qx 'checked 13' "$inventory" || fail "IRQ 7 is not checked"
shot=$out_dir/hardware_dialog.png
read -r dx dy dw dh < <(place_of "$inventory" '^window [0-9]+ "SoundBlaster Settings"')
for _ in $(seq 50); do
    import -window root "$shot"
    below "$(darkest "$shot" "$dx" "$dy" "$dw" "$dh")" 0.4 && break
    sleep 0.1
done
below "$(darkest "$shot" "$dx" "$dy" "$dw" "$dh")" 0.4 || fail "the dialog is not on the screen"

echo "== 240 alone, OK: the IRQ is still not the card's"
click_child BUTTON 240 23
wait_for "$inventory" '^checked 23$'
grep -qx 'checked 21' "$inventory" && fail "220 stays checked beside 240"
click_child BUTTON OK 1
wait_for "$inventory" '^messagebox "CT-VOICE" "IRQ for DMA fails!"'
click_box_button '&?OK'
for _ in $(seq 50); do grep -q '^messagebox ' "$inventory" || break; sleep 0.1; done
grep -q '"SoundBlaster Settings" .* visible$' "$inventory" || fail "the dialog closed after a failed OK"

echo "== 5 as well, OK: the card initialises; Save settings? Yes"
click_child BUTTON 5 12
wait_for "$inventory" '^checked 12$'
grep -qx 'checked 13' "$inventory" && fail "IRQ 7 stays checked beside 5"
import -window root "$out_dir/hardware_chosen.png"
click_child BUTTON OK 1
wait_for "$inventory" '^messagebox "Corvane" "Save settings\?"'
import -window root "$out_dir/hardware_save_question.png"
click_box_button '&?Yes'
wait_for "$inventory" '^child BUTTON "Pause" 4 .* visible'
grep -q '"SoundBlaster Settings" .* visible$' "$inventory" && fail "the dialog stays open"
for _ in $(seq 50); do [[ -f $saved ]] && break; sleep 0.1; done
[[ -f $saved ]] || fail "no ct-voice.drv written in the user's data directory"
(($(byte_at "$saved" 48) == 0x40 && $(byte_at "$saved" 49) == 0x02)) ||
    fail "the saved driver's I/O address is not 0x240"
(($(byte_at "$saved" 50) == 5)) || fail "the saved driver's IRQ is not 5"
differing=$(cmp -l "$built_driver" "$saved" | awk '{print $1 - 1}' | paste -sd' ' || true)
[[ $differing == "48 50" ]] || fail "the saved driver differs from the built one at bytes '$differing', not 48 and 50"
[[ $(stat -c %s "$saved") == $(stat -c %s "$built_driver") ]] || fail "the saved driver has another length"
grep -q '^messagebox ' "$inventory" && fail "a message box is open after saving"
close_program
[[ -z $(ls -A) ]] || fail "the save left files in the current directory: $(ls -A)"
cmp "$built_driver" "$installed" || fail "the installed driver was changed"
echo "saved the user's ct-voice.drv with 0x240 and IRQ 5; the installed one is unchanged"

echo "== second start: no question, and Play is heard"
sox -n -r 8000 -b 8 -e unsigned tone.voc synth 2 sine 440 vol 0.7
inventory=$work/inventory-second
CORVANE_QT_INVENTORY=$inventory "$program" >"$work/second.log" 2>&1 &
program_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' >/dev/null || fail "no window titled Corvane appeared"
wait_for "$inventory" '^child BUTTON "Pause" 4 .* visible enabled$'
sleep 0.5
grep -q '^messagebox ' "$inventory" && fail "the second start shows a message box"
grep -q '"SoundBlaster Settings"' "$inventory" && fail "the second start opens the dialog"
read -r x y w h < <(place_of "$inventory" '^menu "&File"')
click_at $((x + w / 2)) $((y + h / 2))
wait_for "$inventory" '^popup "&File" '
xdotool key o
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" '^focus EDIT 16$'
xdotool type --delay 30 tone.voc
wait_for "$inventory" '^child EDIT "tone.voc" 16 '
xdotool key Return
wait_for "$inventory" '^child STATIC "8000" 6 .* visible'
parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 > played.s16 &
capture_pid=$!
sleep 0.5
click_child BUTTON Play 1
sleep 2.8
kill "$capture_pid"
wait "$capture_pid" 2>/dev/null || true
capture_pid=
"$probe" tone played.s16 48000 440 2.0 || fail "the speaker did not hear 2 s of 440 Hz"
close_program

echo "== third start, the card at 250: the setting goes back into the file loaded, the user's"
export BLASTER="A250 I5 D1 T3"
inventory=$work/inventory-third
CORVANE_QT_INVENTORY=$inventory "$program" >"$work/third.log" 2>&1 &
program_pid=$!
wait_for "$inventory" '^messagebox "Corvane Error" "Error initializing voice card!"'
click_box_button '&?OK'
wait_for "$inventory" '^window [0-9]+ "SoundBlaster Settings" .* visible$'
wait_for "$inventory" '^checked 23$'
click_child BUTTON 250 24
wait_for "$inventory" '^checked 24$'
click_child BUTTON OK 1
wait_for "$inventory" '^messagebox "Corvane" "Save settings\?"'
click_box_button '&?Yes'
for _ in $(seq 50); do (($(byte_at "$saved" 48) == 0x50)) && break; sleep 0.1; done
(($(byte_at "$saved" 48) == 0x50 && $(byte_at "$saved" 50) == 5)) || fail "the user's driver does not hold 0x250 and 5"
close_program
[[ -z $(find . -iname ct-voice.drv) ]] || fail "the save wrote a driver into the current directory"
cmp "$built_driver" "$installed" || fail "the installed driver was changed"

echo "PASS: the card set to 240 and 5 in the dialog, saved and started again on $DISPLAY; screenshots in $out_dir"
