#!/usr/bin/env bash
# One whole session with the built program, as a user has it: a real X
# server (Xvfb) with a window manager that honours maximising (openbox), a
# private sound server with a null sink as the speaker and a tone source as
# the microphone, and xdotool for the hands.  In one run: start (the window
# maximised by the window manager), File > Open a VOC written by sox, Play
# (heard at the speaker as sox decodes the file), Pause (the speaker falls
# silent) and Play again, Stop, Settings > Data File to 11025 Hz, Save As
# ".SND" (the file holds exactly the samples), Record for 2 s from the tone,
# Stop, File > Exit answered Yes and saved as ".VOC", which sox reads back
# as the recorded tone.  Settings > Hardware and the About box are opened
# and closed on the way, for their screenshots.
#
# Each step says its name; a failure says which step failed, and the
# screenshot of that moment is kept as OUT_DIR/full_session_failed.png.
# Screenshots of the main window with a voice, of each dialog and of a
# message box are kept in OUT_DIR.
#
# Usage: full_session_test.sh PROGRAM SOUND_PROBE OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: full_session_test.sh PROGRAM SOUND_PROBE OUT_DIR}")
probe=$(realpath "${2:?}")
out_dir=${3:?}
mkdir -p "$out_dir"
out_dir=$(realpath "$out_dir")
here=$(dirname "${BASH_SOURCE[0]}")

tools=(xdotool xprop import sox parec openbox)
pid_vars="program_pid capture_pid tone_pid wm_pid sound_server_pid"
source "$here/xvfb_session.sh"
source "$here/sound_session.sh"
sound_session_start "$work/sound"
inventory=$work/inventory
source "$here/program_helpers.sh"

# A failure names its step and keeps the screen as it was.
step=start
started=$(date +%s.%N)
elapsed() { awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
step_fail() {
    import -window root "$out_dir/full_session_failed.png" 2>/dev/null || true
    echo "FAIL in step '$step' (screenshot: $out_dir/full_session_failed.png)"
}
trap 'status=$?; ((status == 0 || status == 77)) || step_fail; cleanup' EXIT
begin() {
    step=$1
    echo "== $step (at $(elapsed) s)"
}
shot() { import -window root "$out_dir/$1.png"; }
# Waits until the top-level window TITLE is gone from the inventory.
wait_gone() {
    for _ in $(seq 100); do grep -qE "^window [0-9]+ \"$1\" " "$inventory" || return 0; sleep 0.1; done
    fail "the window $1 stays open"
}
# The RMS of a capture of signed 16-bit samples, 0 to 32768.
rms() { sox -t raw -e signed -b 16 -c 1 -r 48000 "$1" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3 * 32768}'; }
capture_start() {
    parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 >"$1" &
    capture_pid=$!
    sleep 0.3
}
capture_end() {
    kill "$capture_pid"
    wait "$capture_pid" 2>/dev/null || true
    capture_pid=
}

begin "the window manager"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not take the screen"

cd "$work"
# 1.5 s of a sweep at 8000 Hz: one voice block, time constant 131.
sox -n -r 8000 -b 8 -e unsigned sweep.voc synth 1.5 sine 200-4000 vol 0.8
sox sweep.voc -t raw -e signed -b 16 -c 1 -r 48000 reference.s16
tc=$(od -An -tu1 -j30 -N1 sweep.voc | tr -d ' ')
length=$(od -An -tu1 -j27 -N3 sweep.voc | awk '{print $1 + 256 * $2 + 65536 * $3}')
tail -c +33 sweep.voc | head -c $((length - 2)) >samples.raw
rate=$((1000000 / (256 - tc)))

begin "start, maximised"
CORVANE_QT_INVENTORY=$inventory "$program" >"$work/program.log" 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -1) ||
    fail "no window titled Corvane appeared"
wait_for "$inventory" '^child BUTTON "Pause" 4 .* visible'
for _ in $(seq 50); do
    xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ && break
    sleep 0.1
done
state=$(xprop -id "$window" _NET_WM_STATE)
[[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] ||
    fail "the window manager does not hold the window maximised: $state"

begin "File > Open sweep.voc"
file_menu o
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" '^focus EDIT 16$'
xdotool type --delay 20 sweep.voc
wait_for "$inventory" '^child EDIT "sweep.voc" 16 '
shot dialog_open
xdotool key Return
wait_gone "Open/Save Voice File"
wait_for "$inventory" "^child STATIC \"$rate\" 6 .* visible"
for _ in $(seq 50); do
    shot main_window_voice
    below 0.02 "$(graph_dark_fraction "$out_dir/main_window_voice.png")" && break
    sleep 0.1
done
below 0.02 "$(graph_dark_fraction "$out_dir/main_window_voice.png")" || fail "no trace in the graph area"

begin "Play, heard at the speaker"
capture_start played.s16
click_child BUTTON 1
# The sweep lasts 1.5 s; the capture ends after it.
sleep 2
capture_end
"$probe" matches played.s16 48000 reference.s16 || fail "what the speaker heard is not the voice"

begin "Play, Pause (silence) and Play again (sound)"
click_child BUTTON 1
sleep 0.4
click_child BUTTON 4
sleep 0.2
capture_start paused.s16
sleep 0.5
capture_end
quiet=$(rms paused.s16)
below "$quiet" 30 || fail "the speaker is not silent while paused: RMS $quiet"
capture_start resumed.s16
click_child BUTTON 1
sleep 0.5
capture_end
loud=$(rms resumed.s16)
below 1000 "$loud" || fail "Play after Pause is not heard: RMS $loud (paused: $quiet)"
echo "RMS while paused $quiet, after Play again $loud"

begin "Stop"
click_child BUTTON 2
sleep 0.2
capture_start stopped.s16
sleep 0.5
capture_end
quiet=$(rms stopped.s16)
below "$quiet" 30 || fail "the speaker is not silent after Stop: RMS $quiet"

begin "Settings > Hardware, Cancel"
menu_pick '&Settings' h
wait_for "$inventory" '^window [0-9]+ "SoundBlaster Settings" .* visible$'
sleep 0.2
shot dialog_hardware
click_child_named BUTTON Cancel 2
wait_gone "SoundBlaster Settings"

begin "About Corvane, OK"
menu_pick '&About...' a
wait_for "$inventory" '^window [0-9]+ "About Corvane" .* visible$'
sleep 0.2
shot dialog_about
xdotool key Return
wait_gone "About Corvane"

begin "Settings > Data File, 11025 Hz"
menu_pick '&Settings' d
wait_for "$inventory" '^window [0-9]+ "Record" .* visible$'
wait_for "$inventory" '^focus BUTTON 1$'
xdotool key Tab
wait_for "$inventory" '^focus EDIT 2$'
xdotool type --delay 20 11025
wait_for "$inventory" '^child EDIT "11025" 2 '
shot dialog_data_settings
xdotool key Return
wait_gone "Record"
wait_for "$inventory" '^child STATIC "11111" 6 .* visible'

begin "File > Save As saved.snd"
file_menu a
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" '^focus EDIT 16$'
click_child BUTTON 21
wait_for "$inventory" '^checked 21$'
click_child EDIT 16
wait_for "$inventory" '^focus EDIT 16$'
xdotool key ctrl+a
xdotool type --delay 20 saved.snd
wait_for "$inventory" '^child EDIT "saved.snd" 16 '
shot dialog_save_as
xdotool key Return
for _ in $(seq 100); do
    [[ -f saved.snd ]] && (($(stat -c %s saved.snd) == length - 2)) && break
    sleep 0.1
done
[[ -f saved.snd ]] || fail "Save As wrote no saved.snd"
cmp saved.snd samples.raw || fail "saved.snd holds $(stat -c %s saved.snd) bytes, not the $((length - 2)) samples"

begin "Record 2 s of the tone"
# 1000 Hz into the microphone's sink for the whole recording and more.
sox -q -n -t pulseaudio tone_in synth 8 sine 1000 vol 0.5 &
tone_pid=$!
click_child BUTTON 3
wait_for "$inventory" '^child BUTTON "Start" 7 .* visible enabled$'
sleep 0.3
click_child BUTTON 7
wait_for "$inventory" '^child BUTTON "Start" 7 .* visible disabled$'
sleep 2
shot main_window_recording
click_child BUTTON 2
wait_for "$inventory" '^child BUTTON "Start" 7 .* hidden'
kill "$tone_pid" 2>/dev/null || true
wait "$tone_pid" 2>/dev/null || true
tone_pid=

begin "File > Exit, Yes, saved as recorded.voc"
file_menu e
wait_for "$inventory" '^messagebox "Corvane" "File Untitled.VOC not saved. Save now\?"'
sleep 0.2
shot message_box_save
click_place '^button "&?Yes"'
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" '^focus EDIT 16$'
click_child BUTTON 20
wait_for "$inventory" '^checked 20$'
click_child EDIT 16
wait_for "$inventory" '^focus EDIT 16$'
xdotool key ctrl+a
xdotool type --delay 20 recorded.voc
wait_for "$inventory" '^child EDIT "recorded.voc" 16 '
xdotool key Return
wait_end "$program_pid" 10 || fail "the program did not end after the save"
status=0
wait "$program_pid" || status=$?
program_pid=
((status == 0)) || fail "the program ended with $status"

begin "sox reads recorded.voc"
[[ -f recorded.voc ]] || fail "Exit saved no recorded.voc"
sox recorded.voc -t raw -e unsigned -b 8 -c 1 recorded.u8 || fail "sox cannot read recorded.voc"
recorded_rate=$(sox --i -r recorded.voc)
seconds=$(awk -v n="$(stat -c %s recorded.u8)" -v r="$recorded_rate" 'BEGIN { printf "%.3f", n / r }')
below 1.7 "$seconds" && below "$seconds" 2.5 || fail "recorded.voc holds $seconds s at $recorded_rate Hz, not about 2 s"
"$probe" recorded recorded.u8 "$recorded_rate" 1000 || fail "recorded.voc does not hold the 1000 Hz tone"

step=done
echo "PASS: the whole session in $(elapsed) s on $DISPLAY; screenshots in $out_dir"
