#!/usr/bin/env bash
# One whole session with the built program, as a user has it: a real X
# server (Xvfb) with a window manager that honours maximising (openbox), a
# private sound server with a null sink as the speaker and a tone source as
# the microphone, and xdotool for the hands.  In one run: start (the window
# maximised by the window manager), File > Open a VOC written by sox, Play
# (heard at the speaker as sox decodes the file), Pause (the speaker falls
# silent) and Play again, Stop, Play, Pause and Pause again (the voice goes
# on from where it stopped, not from its start), Settings > Data File to
# 11025 Hz, Save As ".SND" (the file holds exactly the samples), Record for
# 2 s from the tone, Stop, File > Exit answered Yes and saved as ".VOC",
# which sox reads back as the recorded tone.  Settings > Hardware and the
# About box are opened and closed on the way, for their screenshots.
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
here=$(dirname "${BASH_SOURCE[0]}")

tools=(xdotool xprop import sox parec openbox)
pid_vars="program_pid capture_pid tone_pid wm_pid sound_server_pid"
source "$here/program_session.sh"

# A failure names its step and keeps the screen as it was.
step=start
started=$(date +%s.%N)
elapsed() { awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
step_fail() {
    import -window root "$out_dir/full_session_failed.png" 2>/dev/null || true
    echo "FAIL in step '$step' (screenshot: $out_dir/full_session_failed.png)"
}
trap 'status=$?; ((status == 0 || status == 77)) || step_fail; sound_session_stop; cleanup' EXIT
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
# The parts of a capture of a voice that pauses once: where the sound
# begins, where it last sounds before 200 ms or more without it, the RMS of
# that gap (50 ms in from either side), where the sound comes back and its
# RMS over the 200 ms after that, and the frequency (zero crossings over
# 25 ms) at the start, just before the gap and just after it.  Places in
# seconds into the capture; RMS of 32768.  Without a gap, the end is the
# last sound and the return is the capture's end.
pause_parts() {
    od -An -v -td2 -w2 "$1" | awk -v rate=48000 '
        function abs(v) { return v < 0 ? -v : v }
        function frequency(from, to,   i, crossings) {
            if (from < 1) from = 1
            if (to > n) to = n
            for (i = from; i < to; i++) if ((x[i - 1] < 0) != (x[i] < 0)) crossings++
            return to > from ? crossings / 2 / ((to - from) / rate) : 0
        }
        function rms(from, to,   i, sum) {
            if (to > n) to = n
            for (i = from; i < to; i++) sum += x[i] * x[i]
            return to > from ? sqrt(sum / (to - from)) : 0
        }
        { x[n++] = $1 + 0 }
        END {
            for (i = 0; i < n; i++) if (abs(x[i]) > peak) peak = abs(x[i])
            loud = peak > 4 ? 0.25 * peak : 1
            for (onset = 0; onset < n && abs(x[onset]) <= loud; onset++) {}
            end = n; back = n; last = onset
            for (i = onset; i < n; i++) {
                if (abs(x[i]) <= loud) continue
                if (i - last >= 0.2 * rate) { end = last; back = i; break }
                last = i
            }
            if (back == n) end = last
            window = int(0.025 * rate); margin = int(0.05 * rate)
            printf "%.4f %.4f %.1f %.4f %.1f %.0f %.0f %.0f\n", onset / rate, end / rate,
                rms(end + margin, back - margin), back / rate, rms(back, back + int(0.2 * rate)),
                frequency(onset, onset + window), frequency(end - window, end),
                frequency(back, back + window)
        }'
}
# Where in the sweep (seconds from its start) the frequency F lies: sox's
# sweep rises exponentially.  A frequency measured over the 25 ms after a
# place belongs to 12.5 ms after it.
sweep_place() {
    awk -v f="$1" -v t="$sweep_seconds" -v low="$sweep_low" -v high="$sweep_high" \
        'BEGIN { printf "%.3f", (f > 0 ? t * log(f / low) / log(high / low) : -1) - 0.0125 }'
}

begin "the window manager"
start_window_manager

cd "$work"
# 1.5 s of a sweep at 8000 Hz: one voice block, time constant 131.
sweep_seconds=1.5 sweep_low=200 sweep_high=4000
sox -n -r 8000 -b 8 -e unsigned sweep.voc synth "$sweep_seconds" sine "$sweep_low-$sweep_high" vol 0.8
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

begin "Play, Pause (silence) and Pause again (on from where it stopped)"
# One capture of it all.  Play starts the voice at its beginning; Pause
# holds it; the second Pause lets it go on at the sample where it stopped,
# so the sweep comes back at the frequency it was cut off at, not at its
# lowest.
capture_start continued.s16
click_child BUTTON 1
sleep 0.6
click_child BUTTON 4
sleep 0.5
click_child BUTTON 4
sleep 0.4
capture_end
click_child BUTTON 2
read -r onset paused gap_rms back back_rms f_start f_paused f_back < <(pause_parts continued.s16)
echo "sound from $onset s, paused at $paused s (gap RMS $gap_rms), back at $back s (RMS $back_rms);" \
    "$f_start Hz at the start, $f_paused Hz before the pause, $f_back Hz after it"
below "$(sweep_place "$f_start")" 0.1 ||
    fail "Play did not start the voice at its beginning: $f_start Hz at first"
played=$(awk -v a="$onset" -v b="$paused" 'BEGIN { printf "%.3f", b - a }')
below 0.3 "$played" || fail "the voice played only $played s before the pause: too little to tell"
below 0.3 "$(awk -v a="$paused" -v b="$back" 'BEGIN { print b - a }')" ||
    fail "the pause lasted only from $paused s to $back s into the capture"
below "$gap_rms" 30 || fail "the speaker is not silent while paused: RMS $gap_rms"
below 1000 "$back_rms" || fail "the voice is not heard after the second Pause: RMS $back_rms"
resumed=$(sweep_place "$f_back")
awk -v a="$played" -v b="$resumed" 'BEGIN { exit !(b - a < 0.1 && a - b < 0.1) }' ||
    fail "the second Pause went on at $resumed s into the voice ($f_back Hz), not at $played s where it paused"
echo "paused $played s into the voice, went on at $resumed s"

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
