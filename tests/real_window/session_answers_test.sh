#!/usr/bin/env bash
# The program's answers to the user's own answers, on a real X server
# (Xvfb) with a window manager (openbox) and a private sound server, driven
# with xdotool:
#   - File > Exit with a voice playing and unsaved, the question answered
#     Cancel: the voice goes on playing at the speaker, the program runs;
#   - File > Save As into sub/ onto the existing sub/take.voc with ".SND"
#     chosen, "File exists. Overwrite?" answered Cancel, then File > Save:
#     the opened take.voc is written in place, still a whole voice file
#     (not the bare samples the declined type would write), and
#     sub/take.voc stays as it was;
#   - File > Save As with a listed file of a 124-byte name double-clicked:
#     "File exists. Overwrite?", and Yes writes that very file;
#   - File > Open with /dev/null typed: one box says it is a device, and
#     the dialog stays open;
#   - Record armed, Settings > Data File 11025 and Ok: the dialog opened
#     again shows 11111, the rate of the time constant 166 the recording
#     gets, not the typed 11025;
#   - started with the name of a directory, a FIFO, a link that loops or a
#     link to a device: one box says what it is, not "Cannot find file"
#     and then "Error opening file".
# Screenshots are kept in OUT_DIR.
#
# Usage: session_answers_test.sh PROGRAM OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: session_answers_test.sh PROGRAM OUT_DIR}")
out_dir=${2:?}
here=$(dirname "${BASH_SOURCE[0]}")

tools=(xdotool import sox parec openbox xprop)
pid_vars="program_pid capture_pid wm_pid sound_server_pid"
source "$here/program_session.sh"
# Under a window manager, as users run it.
start_window_manager

# The RMS of a capture of signed 16-bit samples, 0 to 32768.
rms() { sox -t raw -e signed -b 16 -c 1 -r 48000 "$1" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3 * 32768}'; }
capture() {
    parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 >"$1" &
    capture_pid=$!
    sleep "$2"
    kill "$capture_pid"
    wait "$capture_pid" 2>/dev/null || true
    capture_pid=
}
wait_gone() {
    for _ in $(seq 100); do grep -qE "^window [0-9]+ \"$1\" " "$inventory" || return 0; sleep 0.1; done
    fail "the window $1 stays open"
}
# Clicks the button of the message box whose text matches PATTERN.
answer_box() {
    local bx by bw bh
    read -r bx by bw bh < <(place_of "$inventory" "^button \"&?$1\"")
    [[ -n ${bh:-} ]] || fail "the box has no $1 button"
    click_at $((bx + bw / 2)) $((by + bh / 2))
}
# The dialog's name box: its text replaced by NAME, then Enter.
choose_name() {
    wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
    wait_for "$inventory" '^focus EDIT 16$'
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    wait_for "$inventory" "^child EDIT \"$1\" 16 "
    xdotool key Return
}
# The same with the ".SND" type clicked first: the click lists "*.SND"
# and takes the focus, so the name box is clicked before typing.
choose_name_as_snd() {
    wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
    click_child BUTTON 21
    wait_for "$inventory" '^checked 21$'
    wait_for "$inventory" '^child EDIT "\*\.SND" 16 '
    click_child EDIT 16
    wait_for "$inventory" '^focus EDIT 16$'
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    wait_for "$inventory" "^child EDIT \"$1\" 16 "
    xdotool key Return
}

cd "$work"
# 6 s of a tone at 8000 Hz: long enough to play on through a question.
sox -n -r 8000 -b 8 -e unsigned take.voc synth 6 sine 440 vol 0.8
mkdir sub
sox -n -r 8000 -b 8 -e unsigned sub/take.voc synth 0.5 sine 880 vol 0.5
cp sub/take.voc declined.voc
long_name=$(printf 'l%.0s' $(seq 120)).voc
cp sub/take.voc "$long_name"
mkdir folder.voc
mkfifo pipe.voc
ln -s loop.voc loop.voc
ln -s /dev/null null.voc
tc=$(od -An -tu1 -j30 -N1 take.voc | tr -d ' ')

CORVANE_QT_INVENTORY=$inventory "$program" >"$work/program.log" 2>&1 &
program_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' >/dev/null || fail "no window titled Corvane appeared"
wait_for "$inventory" '^child BUTTON "Pause" 4 .* visible'

echo "== File > Open take.voc, the rate one step up, Play"
file_menu o
choose_name take.voc
wait_for "$inventory" "^child STATIC \"$((1000000 / (256 - tc)))\" 6 .* visible"
read -r x y w h < <(child_place "$inventory" SCROLLBAR 5)
click_at $((x + w - h / 2)) $((y + h / 2))
wait_for "$inventory" "^child STATIC \"$((1000000 / (256 - tc - 1)))\" 6 "
click_child BUTTON 1
sleep 0.5

echo "== File > Exit answered Cancel: the voice plays on"
file_menu e
wait_for "$inventory" '^messagebox "Corvane" "File take.voc not saved. Save now\?"'
capture asked.s16 0.6
import -window root "$out_dir/answers_exit_question.png"
answer_box Cancel
for _ in $(seq 50); do grep -q '^messagebox ' "$inventory" || break; sleep 0.1; done
sleep 0.3
capture cancelled.s16 0.8
kill -0 "$program_pid" 2>/dev/null || fail "the program ended on Cancel"
asked=$(rms asked.s16)
cancelled=$(rms cancelled.s16)
echo "RMS at the question $asked, after Cancel $cancelled"
below 1000 "$asked" || fail "the voice was not heard while the question was open: RMS $asked"
below 1000 "$cancelled" || fail "the voice fell silent after Cancel: RMS $cancelled"
click_child BUTTON 2

echo "== Save As .SND onto sub/take.voc, Overwrite answered Cancel, then Save"
take_size=$(stat -c %s take.voc)
file_menu a
choose_name_as_snd sub/take.voc
wait_for "$inventory" '^messagebox "Corvane" "File exists\. Overwrite\?"'
import -window root "$out_dir/answers_overwrite_question.png"
answer_box Cancel
for _ in $(seq 50); do grep -q '^messagebox ' "$inventory" || break; sleep 0.1; done
file_menu s
for _ in $(seq 100); do
    [[ $(od -An -tu1 -j30 -N1 take.voc | tr -d ' ') == $((tc + 1)) ]] && break
    sleep 0.1
done
grep -qE '^window [0-9]+ "Open/Save Voice File" ' "$inventory" && fail "Save asked for a name"
cmp sub/take.voc declined.voc || fail "Save wrote sub/take.voc, whose overwrite was declined"
[[ $(od -An -tu1 -j30 -N1 take.voc | tr -d ' ') == $((tc + 1)) ]] ||
    fail "Save did not write the changed rate into take.voc"
[[ $(stat -c %s take.voc) == "$take_size" && $(head -c 19 take.voc) == "Creative Voice File" ]] ||
    fail "Save wrote take.voc in the declined type: $(stat -c %s take.voc) bytes, not $take_size"
echo "take.voc holds the time constant $((tc + 1)); sub/take.voc is as it was"

echo "== Save As, the long listed name double-clicked, Overwrite answered Yes"
file_menu a
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" "^listitem 18 \"$long_name\" "
read -r x y w h < <(grep -E -- "^listitem 18 \"$long_name\" " "$inventory" | head -1 |
    sed -E 's/.*" ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/')
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat 2 --delay 80 1
wait_for "$inventory" '^messagebox "Corvane" "File exists\. Overwrite\?"'
answer_box Yes
for _ in $(seq 100); do cmp -s take.voc "$long_name" && break; sleep 0.1; done
cmp take.voc "$long_name" || fail "Save As did not write the voice into the long-named file"
[[ $(ls | grep -c '^l') == 2 ]] || fail "Save As wrote a file of a name cut short: $(ls | grep '^l')"
echo "the voice went into the file of the ${#long_name}-byte name"

echo "== Open, /dev/null typed: one box says what it is"
file_menu o
choose_name /dev/null
wait_for "$inventory" '^messagebox "Corvane Error" "/dev/null is a device, not a file!"'
import -window root "$out_dir/answers_not_a_file.png"
answer_box OK
for _ in $(seq 50); do grep -q '^messagebox ' "$inventory" || break; sleep 0.1; done
sleep 0.5
grep -q '^messagebox ' "$inventory" && fail "another box after the first: $(grep '^messagebox ' "$inventory")"
grep -qE '^window [0-9]+ "Open/Save Voice File" .* visible$' "$inventory" || fail "the dialog closed"
xdotool key Escape
wait_gone "Open/Save Voice File"

echo "== Record armed, Settings > Data File 11025"
click_child BUTTON 3
wait_for "$inventory" '^child BUTTON "Start" 7 .* visible'
data_file() {
    menu_pick '&Settings' d
    wait_for "$inventory" '^window [0-9]+ "Record" .* visible$'
    wait_for "$inventory" '^focus BUTTON 1$'
}
data_file
xdotool key Tab
wait_for "$inventory" '^focus EDIT 2$'
xdotool type --delay 30 11025
wait_for "$inventory" '^child EDIT "11025" 2 '
click_child_named BUTTON Ok 1
wait_gone Record
data_file
import -window root "$out_dir/answers_data_file_armed.png"
shown=$(sed -nE 's/^child EDIT "([^"]*)" 2 .*/\1/p' "$inventory" | head -1)
[[ $shown == 11111 ]] || fail "the armed recording's rate shows as $shown, not 11111"
click_child_named BUTTON Cancel 4
wait_gone Record
echo "the armed recording's rate is $shown"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

# Started with a name that is there but is no file, as a file manager may.
for entry in "folder.voc:a directory, not a file!" "pipe.voc:a pipe, not a file!" \
             "loop.voc:a link that leads to no file!" "null.voc:a device, not a file!"; do
    name=${entry%%:*} said="${entry%%:*} is ${entry#*:}"
    echo "== started with $name"
    rm -f "$inventory"
    CORVANE_QT_INVENTORY=$inventory "$program" "$name" >"$work/program.log" 2>&1 &
    program_pid=$!
    wait_for "$inventory" '^messagebox '
    boxes=$(grep '^messagebox ' "$inventory")
    [[ $boxes == "messagebox \"Corvane Error\" \"$said\""* ]] || fail "started with $name, the box says: $boxes"
    answer_box OK
    for _ in $(seq 50); do grep -q '^messagebox ' "$inventory" || break; sleep 0.1; done
    sleep 0.5
    grep -q '^messagebox ' "$inventory" && fail "another box after the first: $(grep '^messagebox ' "$inventory")"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=
done

echo "PASS: Exit's Cancel, a declined overwrite and the armed rate on $DISPLAY; screenshots in $out_dir"
