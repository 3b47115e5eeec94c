#!/usr/bin/env bash
# The built program as a user drives it, on a real X server (Xvfb) with a
# private sound server: File > Open with a name typed into the dialog loads
# a VOC that sox wrote, whose trace shows in the graph area and whose rate
# shows beside the bar; Play is heard at the speaker's monitor as sox's own
# decoding (correlation 0.99); a click on the bar's right arrow raises the
# rate by one time-constant step; File > Save As ".SND" writes exactly the
# samples; File > Exit with the unsaved question answered No ends the
# program with exit code 0.  Keys and clicks only, through xdotool; the Qt
# host's inventory (CORVANE_QT_INVENTORY) says where things are.
# Screenshots are kept in OUT_DIR.
#
# Usage: session_test.sh PROGRAM SOUND_PROBE OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: session_test.sh PROGRAM SOUND_PROBE OUT_DIR}")
probe=$(realpath "${2:?}")
out_dir=${3:?}
here=$(dirname "${BASH_SOURCE[0]}")

tools=(xdotool import sox parec)
pid_vars="program_pid capture_pid sound_server_pid"
source "$here/program_session.sh"

cd "$work"
# 1.5 s of a sweep at 8000 Hz: one voice block, time constant 131.
sox -n -r 8000 -b 8 -e unsigned sweep.voc synth 1.5 sine 200-4000 vol 0.8
sox sweep.voc -t raw -e signed -b 16 -c 1 -r 48000 reference.s16
tc=$(od -An -tu1 -j30 -N1 sweep.voc | tr -d ' ')
length=$(od -An -tu1 -j27 -N3 sweep.voc | awk '{print $1 + 256 * $2 + 65536 * $3}')
tail -c +33 sweep.voc | head -c $((length - 2)) > samples.raw

CORVANE_QT_INVENTORY=$inventory "$program" >"$work/program.log" 2>&1 &
program_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' >/dev/null || fail "no window titled Corvane appeared"
wait_for "$inventory" '^child BUTTON "Pause" 4 .* visible'
sleep 0.5
import -window root "$out_dir/session_start.png"
before=$(graph_dark_fraction "$out_dir/session_start.png")

echo "== File > Open, sweep.voc typed into the dialog"
file_menu o
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" '^focus EDIT 16$'
xdotool type --delay 30 sweep.voc
wait_for "$inventory" '^child EDIT "sweep.voc" 16 '
xdotool key Return
rate=$((1000000 / (256 - tc)))
wait_for "$inventory" "^child STATIC \"$rate\" 6 .* visible"
wait_for "$inventory" '^child SCROLLBAR "" 5 .* visible'
grep -q '"Open/Save Voice File" .* visible$' "$inventory" && fail "the dialog stays open"
shot=$out_dir/session_opened.png
for _ in $(seq 50); do
    import -window root "$shot"
    below 0.02 "$(graph_dark_fraction "$shot")" && break
    sleep 0.1
done
after=$(graph_dark_fraction "$shot")
below 0.02 "$after" || fail "no trace in the graph area: $after of it dark (before Open: $before)"
below "$before" 0.001 || fail "the graph area was not blank before Open: $before dark"
echo "the graph area is $after dark after Open, $before before; the rate shows $rate Hz"

echo "== Play, heard at the speaker"
parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 > played.s16 &
capture_pid=$!
sleep 0.5
click_child BUTTON 1
sleep 2.5
kill "$capture_pid"
wait "$capture_pid" 2>/dev/null || true
capture_pid=
"$probe" matches played.s16 48000 reference.s16 || fail "what the speaker heard is not the voice"

echo "== a click on the bar's right arrow"
read -r x y w h < <(child_place "$inventory" SCROLLBAR 5)
click_at $((x + w - h / 2)) $((y + h / 2))
stepped=$((1000000 / (256 - tc - 1)))
wait_for "$inventory" "^child STATIC \"$stepped\" 6 "
import -window root "$out_dir/session_rate.png"
echo "the rate text went from $rate to $stepped"

echo "== File > Save As, .SND"
file_menu a
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" '^focus EDIT 16$'
click_child BUTTON 21
wait_for "$inventory" '^checked 21$'
click_child EDIT 16
wait_for "$inventory" '^focus EDIT 16$'
xdotool key ctrl+a
xdotool type --delay 30 saved.snd
wait_for "$inventory" '^child EDIT "saved.snd" 16 '
import -window root "$out_dir/session_save_as.png"
xdotool key Return
for _ in $(seq 100); do
    [[ -f saved.snd ]] && (($(stat -c %s saved.snd) == length - 2)) && break
    sleep 0.1
done
[[ -f saved.snd ]] || fail "Save As wrote no saved.snd"
cmp saved.snd samples.raw || fail "saved.snd holds $(stat -c %s saved.snd) bytes, not the $((length - 2)) samples"
echo "saved.snd holds the $((length - 2)) samples"

echo "== File > Exit after another change, answered No"
click_at $((x + w - h / 2)) $((y + h / 2))
wait_for "$inventory" "^child STATIC \"$((1000000 / (256 - tc - 2)))\" 6 "
file_menu e
wait_for "$inventory" '^messagebox "Corvane" "File saved.snd not saved. Save now\?"'
import -window root "$out_dir/session_exit_question.png"
read -r bx by bw bh < <(place_of "$inventory" '^button "&?No"')
[[ -n ${bh:-} ]] || fail "the question has no No button"
click_at $((bx + bw / 2)) $((by + bh / 2))
timeout 10 tail --pid="$program_pid" -f /dev/null || fail "the program did not end after Exit"
status=0
wait "$program_pid" || status=$?
program_pid=
((status == 0)) || fail "the program ended with $status"
cmp saved.snd samples.raw || fail "answering No wrote the file"

echo "PASS: open, play, rate, save as and exit on $DISPLAY; screenshots in $out_dir"
