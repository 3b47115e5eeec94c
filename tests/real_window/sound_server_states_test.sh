#!/usr/bin/env bash
# The built program on a real X server (Xvfb) through every state of its
# private sound server (CORVANE_SOUND_SERVER picks PulseAudio or PipeWire):
#   - a server with no sink and no source: the program starts, says "Error
#     initializing voice card!", opens "SoundBlaster Settings", whose OK
#     says "Voice card fails!"; Cancel leaves the program running, and it
#     ends with exit code 0 on a close request;
#   - the server killed under a playing voice: "Voice card fails!" once, and
#     Stop says nothing more;
#   - the server back: Play is heard at the speaker whole, without a word;
#   - the server killed under a recording: "Voice card fails!" once, Stop
#     makes the recording the voice ("Untitled.VOC"), and the program ends
#     with exit code 0.
# The Qt host's inventory (CORVANE_QT_INVENTORY) says what is on the
# screen; screenshots are kept in OUT_DIR.
#
# Usage: sound_server_states_test.sh PROGRAM SOUND_PROBE CLOSE_REQUEST_TOOL OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: sound_server_states_test.sh PROGRAM SOUND_PROBE CLOSE_REQUEST_TOOL OUT_DIR}")
probe=$(realpath "${2:?}")
close_request=$(realpath "${3:?}")
out_dir=${4:?}
mkdir -p "$out_dir"
out_dir=$(realpath "$out_dir")
here=$(dirname "${BASH_SOURCE[0]}")
server=${CORVANE_SOUND_SERVER:-pulseaudio}

tools=(xdotool import sox parec)
pid_vars="program_pid capture_pid feed_pid sound_server_pid"
source "$here/xvfb_session.sh"
source "$here/sound_session.sh"

place_of() { grep -E -- "$2" "$1" | head -1 | sed -E 's/.*" ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'; }
child_place() { grep -E -- "^child $2 \"$3\" $4 " "$1" | head -1 | sed -E 's/.*" [0-9]+ ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'; }
click_at() { xdotool mousemove "$1" "$2" click 1; }
click_child() {
    local x y w h
    read -r x y w h < <(child_place "$inventory" "$1" "$2" "$3")
    [[ -n ${h:-} ]] || fail "no $1 \"$2\" $3 to click"
    click_at $((x + w / 2)) $((y + h / 2))
}
click_box_button() {
    local x y w h
    read -r x y w h < <(place_of "$inventory" "^button \"$1\"")
    [[ -n ${h:-} ]] || fail "the message box has no button like $1"
    click_at $((x + w / 2)) $((y + h / 2))
}
# The message boxes open now.
boxes_open() { grep -c '^messagebox ' "$inventory" || true; }
# Waits until no message box is open; then, a while later, none has come.
no_box_follows() {
    for _ in $(seq 50); do (($(boxes_open) == 0)) && break; sleep 0.1; done
    sleep 1
    (($(boxes_open) == 0)) || fail "another message box came: $(grep '^messagebox ' "$inventory")"
}
start_program() {
    inventory=$work/inventory-$1
    shift
    CORVANE_QT_INVENTORY=$inventory "$program" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
}
close_program() {
    local window
    window=$(timeout 10 xdotool search --onlyvisible --name '^Corvane$' | head -1) || fail "no Corvane window to close"
    close_and_wait "$window" "$program_pid"
    program_pid=
}
kill_server() {
    kill -KILL "$sound_server_pid"
    wait "$sound_server_pid" 2>/dev/null || true
}

mkdir "$work/cwd"
cd "$work/cwd"
cp "$(dirname "$program")/ct-voice.drv" .
sox -n -r 8000 -b 8 -e unsigned long.voc synth 8 sine 440 vol 0.7
sox -n -r 8000 -b 8 -e unsigned tone.voc synth 2 sine 440 vol 0.7

echo "== $server with no sink and no source"
sound_session_start_empty "$work/empty"
start_program empty long.voc
wait_for "$inventory" '^messagebox "Corvane Error" "Error initializing voice card!"'
import -window root "$out_dir/no_sink_error.png"
click_box_button '&?OK'
wait_for "$inventory" '^window [0-9]+ "SoundBlaster Settings" .* visible$'
wait_for "$inventory" '^child BUTTON "OK" 1 .* visible enabled$'
click_child BUTTON OK 1
wait_for "$inventory" '^messagebox "CT-VOICE" "Voice card fails!"'
click_box_button '&?OK'
no_box_follows
click_child BUTTON Cancel 2
wait_for "$inventory" '^child BUTTON "Pause" 4 .* visible enabled$'
grep -q '"SoundBlaster Settings" .* visible$' "$inventory" && fail "the dialog stays open after Cancel"
close_program
sound_session_stop

echo "== $server killed under a playing voice"
sound_session_start "$work/full"
start_program full long.voc
wait_for "$inventory" '^child BUTTON "Play" 1 .* visible enabled$'
(($(boxes_open) == 0)) || fail "the program started with a message box"
click_child BUTTON Play 1
sleep 1
kill_server
wait_for "$inventory" '^messagebox "CT-VOICE" "Voice card fails!"'
import -window root "$out_dir/server_gone.png"
click_box_button '&?OK'
no_box_follows
click_child BUTTON Stop 2
no_box_follows

echo "== $server back: Play is heard whole"
sound_session_start "$work/full"
# The voice's name is the program's; a second file is opened as a user does.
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
parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 >played.s16 &
capture_pid=$!
sleep 0.5
click_child BUTTON Play 1
sleep 2.8
kill "$capture_pid"
wait "$capture_pid" 2>/dev/null || true
capture_pid=
"$probe" tone played.s16 48000 440 2.0 || fail "the speaker did not hear 2 s of 440 Hz after the server came back"
(($(boxes_open) == 0)) || fail "Play on the server that came back said something"

echo "== $server killed under a recording"
sox -n -r 48000 -c 1 -b 16 feed.wav synth 30 sine 1000 vol 0.5
paplay -d tone_in feed.wav &
feed_pid=$!
click_child BUTTON Record 3
wait_for "$inventory" '^child BUTTON "Start" 7 .* visible enabled$'
click_child BUTTON Start 7
wait_for "$inventory" '^child BUTTON "Start" 7 .* visible disabled$'
sleep 1
kill_server
wait "$feed_pid" 2>/dev/null || true
feed_pid=
wait_for "$inventory" '^messagebox "CT-VOICE" "Voice card fails!"'
click_box_button '&?OK'
no_box_follows
grep -qE '^child BUTTON "Start" 7 .* visible' "$inventory" || fail "the recording ended before Stop"
click_child BUTTON Stop 2
wait_for "$inventory" '^child BUTTON "Play" 1 .* visible enabled$'
no_box_follows
import -window root "$out_dir/recording_kept.png"
close_program
sound_session_stop

echo "PASS: the program lived through $server without a sink, killed under a voice and a recording, and back; screenshots in $out_dir"
