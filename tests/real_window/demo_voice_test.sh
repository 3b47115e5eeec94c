#!/usr/bin/env bash
# The demo voice the build makes, opened as the README's run command opens
# it (`corvane build/demo.voc`, from the project's folder) on a real X
# server (Xvfb) with a private sound server: the window shows no message
# box, the voice's rate (10000) beside the bar and its trace in the graph
# area; Play is heard at the speaker's monitor as every block of it (the
# silence and the repeat block's three plays too): what corvane-voc wav
# writes for the same file, correlation 0.99.  Then the program started
# with no file shows an empty window, as it always has.  Screenshots are
# kept in OUT_DIR.
#
# Usage: demo_voice_test.sh PROGRAM DEMO_VOICE CORVANE_VOC SOUND_PROBE CLOSE_REQUEST_TOOL OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: demo_voice_test.sh PROGRAM DEMO_VOICE CORVANE_VOC SOUND_PROBE CLOSE_REQUEST_TOOL OUT_DIR}")
demo=$(realpath "${2:?}")
voc_tool=$(realpath "${3:?}")
probe=$(realpath "${4:?}")
close_request=$(realpath "${5:?}")
out_dir=${6:?}
here=$(dirname "${BASH_SOURCE[0]}")

tools=(xdotool import sox parec)
pid_vars="program_pid capture_pid sound_server_pid"
source "$here/program_session.sh"

# What the card plays for the demo voice, mono at the speaker's rate.
"$voc_tool" wav "$demo" "$work/demo.wav" --rate 48000
sox "$work/demo.wav" -t raw -e signed -b 16 -c 1 -r 48000 "$work/reference.s16"

# As the run command starts it: the build directory's program and demo
# voice, named from the folder above them.
cd "$(dirname "$(dirname "$program")")"
relative=$(basename "$(dirname "$program")")
[[ $(dirname "$demo") == "$(dirname "$program")" ]] || fail "the demo voice is not beside the program"
CORVANE_QT_INVENTORY=$inventory "$relative/$(basename "$program")" "$relative/demo.voc" >"$work/program.log" 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -1) ||
    fail "no window titled Corvane appeared"
wait_for "$inventory" '^child STATIC "10000" 6 .* visible'
wait_for "$inventory" '^child SCROLLBAR "" 5 .* visible'
if grep -E '^messagebox ' "$inventory"; then fail "the program showed a message box"; fi
shot=$out_dir/demo_voice_opened.png
for _ in $(seq 50); do
    import -window root "$shot"
    below 0.02 "$(graph_dark_fraction "$shot")" && break
    sleep 0.1
done
dark=$(graph_dark_fraction "$shot")
below 0.02 "$dark" || fail "no trace of the demo voice in the graph area: $dark of it dark"
echo "the demo voice opened at 10000 Hz; $dark of the graph area is dark"

echo "== Play, heard at the speaker"
parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 >"$work/played.s16" &
capture_pid=$!
sleep 0.5
click_child BUTTON 1
sleep 4
kill "$capture_pid"
wait "$capture_pid" 2>/dev/null || true
capture_pid=
"$probe" matches "$work/played.s16" 48000 "$work/reference.s16" || fail "what the speaker heard is not the demo voice"

close_and_wait "$window" "$program_pid"
program_pid=

echo "== the program alone starts empty"
rm -f "$inventory"
CORVANE_QT_INVENTORY=$inventory "$relative/$(basename "$program")" >"$work/empty.log" 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -1) ||
    fail "no window titled Corvane appeared"
wait_for "$inventory" '^child BUTTON "Pause" 4 .* visible'
sleep 0.5
# No voice, no rate bar: it has no size.
if grep -E '^child SCROLLBAR "" 5 [0-9-]+ [0-9-]+ [1-9]' "$inventory"; then fail "the rate bar shows with no voice"; fi
import -window root "$out_dir/demo_voice_empty.png"
empty=$(graph_dark_fraction "$out_dir/demo_voice_empty.png")
below "$empty" 0.001 || fail "the graph area is not blank without a file: $empty dark"
close_and_wait "$window" "$program_pid"
program_pid=
echo "PASS: the demo voice opens and plays; the program alone starts empty"
