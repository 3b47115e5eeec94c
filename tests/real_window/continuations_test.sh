#!/usr/bin/env bash
# A voice that goes on in continuation blocks, on a real X server (Xvfb)
# with a private sound server, driven with xdotool.  ffmpeg writes every
# ".VOC" so: a voice block of 1,024 samples, then continuation blocks.
#   - File > Open take.voc: the graph shows all 3,308 samples, the same
#     graph as the ".SND" file of those samples that ffmpeg makes;
#   - File > Save As voice.snd: the file holds the 3,308 samples;
#   - File > Save As again.voc: the file is take.voc byte for byte.
# Screenshots are kept in OUT_DIR.
#
# Usage: continuations_test.sh PROGRAM OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: continuations_test.sh PROGRAM OUT_DIR}")
out_dir=${2:?}
here=$(dirname "${BASH_SOURCE[0]}")

tools=(xdotool import compare ffmpeg)
pid_vars="program_pid sound_server_pid"
source "$here/program_session.sh"

wait_gone() {
    for _ in $(seq 100); do grep -qE "^window [0-9]+ \"$1\" " "$inventory" || return 0; sleep 0.1; done
    fail "the window $1 stays open"
}
# The file dialog: the type button ID (20 ".VOC", 21 ".SND"), then NAME
# typed into the name box, then Enter.
choose() {
    wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
    wait_for "$inventory" '^focus EDIT 16$'
    click_child BUTTON "$1"
    wait_for "$inventory" "^checked $1\$"
    click_child EDIT 16
    wait_for "$inventory" '^focus EDIT 16$'
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    wait_for "$inventory" "^child EDIT \"$2\" 16 "
    xdotool key Return
    wait_gone "Open/Save Voice File"
}
# The graph's part of the client area (below the scroll bar, to the
# bottom) from a screenshot, into OUT_DIR/NAME.png once two shots in a row
# agree, so a paint still under way is not taken.
graph_shot() {
    local cx cy cw ch top
    read -r cx cy cw ch < <(grep -E '^client ' "$inventory" | head -1 | awk '{print $3, $4, $5, $6}')
    top=$((ch * 2 / 3 + 2))
    local previous=$work/previous.png
    for _ in $(seq 30); do
        import -window root "$out_dir/continuations_$1_window.png"
        convert "$out_dir/continuations_$1_window.png" -crop "${cw}x$((ch - top))+$cx+$((cy + top))" +repage \
            "$out_dir/continuations_$1.png"
        if [[ -f $previous ]] &&
            [[ $(compare -metric AE "$previous" "$out_dir/continuations_$1.png" null: 2>&1) == 0 ]]; then
            rm -f "$previous"
            return 0
        fi
        cp "$out_dir/continuations_$1.png" "$previous"
        sleep 0.2
    done
    fail "the graph of $1 does not settle"
}
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

cd "$work"
# 3,308 samples of a tone that grows from silence: the first 1,024 alone
# make another picture than the whole.  At 11025 Hz, so the rate text
# tells when take.voc has been drawn after whole.snd (8000 Hz).
ffmpeg -loglevel error -f lavfi -i "aevalsrc='0.9*t/0.3*sin(2*PI*440*t)':s=11025:d=0.31" \
    -af atrim=end_sample=3308 -c:a pcm_u8 take.voc
ffmpeg -loglevel error -i take.voc -f u8 whole.snd
[[ $(stat -c %s whole.snd) == 3308 ]] || fail "ffmpeg made $(stat -c %s whole.snd) samples, not 3308"
[[ $(od -An -tu1 -j26 -N1 take.voc | tr -d ' ') == 1 ]] || fail "take.voc does not start with a voice block"
first=$(od -An -tu2 -j27 -N2 take.voc | tr -d ' ')
next=$((26 + 4 + first))
[[ $(od -An -tu1 -j$next -N1 take.voc | tr -d ' ') == 2 ]] || fail "no continuation block follows the voice block"
tc=$(od -An -tu1 -j30 -N1 take.voc | tr -d ' ')
echo "take.voc: a voice block of $((first - 2)) samples, continuations, 3308 samples in all"

CORVANE_QT_INVENTORY=$inventory "$program" >"$work/program.log" 2>&1 &
program_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' >/dev/null || fail "no window titled Corvane appeared"
wait_for "$inventory" '^child BUTTON "Pause" 4 .* visible'

echo "== File > Open whole.snd: the graph of the 3,308 samples"
file_menu o
choose 21 whole.snd
wait_for "$inventory" '^child STATIC "8000" 6 .* visible'
graph_shot snd
below 0.005 "$(graph_dark_fraction "$out_dir/continuations_snd_window.png")" || fail "no trace in the graph of whole.snd"

echo "== File > Open take.voc: the same graph"
file_menu o
choose 20 take.voc
wait_for "$inventory" "^child STATIC \"$((1000000 / (256 - tc)))\" 6 .* visible"
graph_shot voc
differ=$(differing_pixels "$out_dir/continuations_snd.png" "$out_dir/continuations_voc.png")
[[ $differ == 0 ]] || fail "the graph of take.voc differs from that of its 3,308 samples in $differ pixels"
echo "the graphs agree"

echo "== File > Save As voice.snd"
file_menu a
choose 21 voice.snd
for _ in $(seq 100); do
    [[ -f voice.snd ]] && (($(stat -c %s voice.snd) == 3308)) && break
    sleep 0.1
done
[[ -f voice.snd ]] || fail "Save As wrote no voice.snd"
cmp voice.snd whole.snd || fail "voice.snd holds $(stat -c %s voice.snd) bytes, not the 3308 samples"
echo "voice.snd holds the 3308 samples"

echo "== File > Save As again.voc"
file_menu a
choose 20 again.voc
for _ in $(seq 100); do
    [[ -f again.voc ]] && (($(stat -c %s again.voc) == $(stat -c %s take.voc))) && break
    sleep 0.1
done
cmp again.voc take.voc || fail "again.voc is not take.voc as it was read"
echo "again.voc is take.voc"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
echo "PASS: a voice in continuation blocks drawn and saved whole on $DISPLAY; screenshots in $out_dir"
