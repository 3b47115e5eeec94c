#!/usr/bin/env bash
# The program at a screen scale (QT_SCALE_FACTOR) on a real X server
# (Xvfb, no window manager), started with a voice file: the graph fills
# the client area, its lines in black and white only (no greys from a
# picture stretched to the screen), the drawn text at the
# screen's pixels rather than the window's pixels repeated, and the About
# box's icon whole, every pixel of its picture at the scale.
#
# The Qt host's inventory gives places in the window's pixels; the
# screenshots, kept in OUT_DIR, are in the screen's.
#
# Usage: scale_test.sh PROGRAM SCALE OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: scale_test.sh PROGRAM SCALE OUT_DIR}")
scale=${2:?}
out_dir=${3:?}
here=$(realpath "$(dirname "${BASH_SOURCE[0]}")")

tools=(xdotool import sox)
pid_vars="program_pid sound_server_pid"
XVFB_SCREEN=2560x1600x24
source "$here/program_session.sh"

# A length in the window's pixels in the screen's, rounded down.
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s }'; }
# The count of pixels of a part of a screenshot that are neither black nor
# white: FILE W H X Y.
greys() {
    convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace Gray -fx '(u > 0.02 && u < 0.98) ? 1 : 0' \
        -format '%[fx:round(mean * w * h)]' info:
}
# The dark columns of a part, as a string of 1 and 0: FILE W H X Y.
dark_columns() {
    convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace Gray -threshold 50% -scale "$2x1!" \
        -depth 8 txt:- | awk 'NR > 1 { gsub(/[(),]/, " "); printf "%s", ($3 < 255 ? 1 : 0) }'
}

cd "$work"
# A second of a loud tone: its trace covers every column of the graph.
sox -n -r 8000 -b 8 -e unsigned tone.voc synth 1 sine 440 vol 0.9
QT_SCALE_FACTOR=$scale CORVANE_QT_INVENTORY=$inventory "$program" tone.voc >"$work/program.log" 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -1) ||
    fail "no window titled Corvane appeared"
wait_for "$inventory" '^child SCROLLBAR "" 5 .* visible'

read -r cx cy cw ch < <(grep -E '^client ' "$inventory" | head -1 | awk '{print $3, $4, $5, $6}')
[[ -n ${ch:-} ]] || fail "no client area in the inventory"
# The graph: from yoffset (two thirds down) to the bottom, right of the
# axis at xoffset; clear of the axis labels, whose text ends near it.
xoffset=$((cw / 16)) yoffset=$(((2 * ch - 1) / 3))
gx=$(px $((cx + xoffset + 16))) gw=$(($(px $((cx + cw))) - $(px $((cx + xoffset + 16)))))
gy=$(px $((cy + yoffset + 1))) gh=$(($(px $((cy + ch - 1))) - $(px $((cy + yoffset + 1)))))
shot=$out_dir/scale_${scale}_main.png
for _ in $(seq 50); do
    import -window root "$shot"
    below 0.05 "$(convert "$shot" -crop "${gw}x${gh}+$gx+$gy" +repage -colorspace Gray -threshold 50% \
        -format '%[fx:1-mean]' info:)" && break
    sleep 0.1
done

echo "== the graph fills the client area, in black and white"
columns=$(dark_columns "$shot" "$gw" "$gh" "$gx" "$gy")
# Every column has its trace, up to the right edge.
[[ $columns != *0* ]] || fail "columns of the graph without trace: $columns"
n=$(greys "$shot" "$gw" "$gh" "$gx" "$gy")
((n == 0)) || fail "$n grey pixels in the graph, a picture stretched to the screen"
# The axis, one line of the window's, is as wide on the screen as the scale
# makes a pixel, and black.
# Looked at a quarter down the graph, clear of its labels, just left of
# the trace.
quarter=$((cy + yoffset + (ch - yoffset) / 4))
axis=$(dark_columns "$shot" $(($(px $((cx + xoffset))) - $(px $((cx + xoffset - 4))))) $(px 4) \
    $(px $((cx + xoffset - 4))) $(px "$quarter"))
width=$(tr -cd 1 <<<"$axis" | wc -c)
((width >= 1 && width <= $(px 1) + 1)) || fail "the axis is $width screen pixels wide ($axis)"
echo "trace over all $gw columns right of the labels, no grey, the axis $width screen pixels wide"

echo "== the drawn text at the screen's pixels"
# "Sampling Rate:", drawn by the program left of the rate text.
read -r rx ry rw rh < <(child_place "$inventory" STATIC 6)
[[ -n ${rh:-} ]] || fail "no rate text in the inventory"
# The inventory's places are on the screen, in the window's pixels.
tx=$(px $((rx - 16 * 8))) ty=$(px "$ry") tw=$(($(px "$rx") - $(px $((rx - 16 * 8))))) th=$(px "$rh")
convert "$shot" -crop "${tw}x${th}+$tx+$ty" +repage "$work/caption.png"
below "$(darkest "$work/caption.png" 0 0 "$tw" "$th")" 0.3 || fail "no caption left of the rate"
# A caption drawn at the window's pixels and repeated to the screen's
# survives taking every other pixel and repeating it again unchanged.
if [[ $scale == 2 ]]; then
    convert "$work/caption.png" -sample 50% -sample 200% "$work/caption_again.png"
    differ=$(compare -metric AE "$work/caption.png" "$work/caption_again.png" null: 2>&1 || true)
    ((${differ%% *} > 0)) || fail "the caption is drawn at the window's pixels and doubled"
    echo "$differ pixels of the caption differ from its pixels doubled"
fi

echo "== the About box's icon, whole"
xdotool windowfocus --sync "$window"
xdotool key alt+a
wait_for "$inventory" '^popup "&About..." '
xdotool key a
wait_for "$inventory" '^window [0-9]+ "About Corvane" .* visible$'
wait_for "$inventory" '^child STATIC "VANTO" 104 '
read -r ix iy iw ih < <(child_place "$inventory" STATIC 104)
((iw == 32 && ih == 32)) || fail "the icon's control is $iw x $ih, not the icon's 32 x 32"
# Every cyan pixel of the picture (its body) shows, repeated to the scale.
picture_cyan=$(sed -n 's/^ *"\([ .wctgsr]\{32\}\)",$/\1/p' "$here/../../resources/vanto.xpm" | tr -cd c | wc -c)
((picture_cyan > 100)) || fail "the picture has $picture_cyan cyan pixels"
due=$(awk -v n="$picture_cyan" -v s="$scale" 'BEGIN { printf "%d", n * s * s }')
box=$(px 48)
shot=$out_dir/scale_${scale}_about.png
for _ in $(seq 50); do
    import -window root "$shot"
    cyan=$(convert "$shot" -crop "${box}x${box}+$(($(px "$ix") - $(px 8)))+$(($(px "$iy") - $(px 8)))" +repage \
        -fill black +opaque '#00FFFF' -fill white -opaque '#00FFFF' -colorspace Gray \
        -format '%[fx:round(mean * w * h)]' info:)
    ((cyan == due)) && break
    sleep 0.1
done
((cyan == due)) || fail "$cyan cyan pixels of the icon on the screen, $due due ($picture_cyan in the picture)"
echo "the icon shows all $cyan cyan pixels ($picture_cyan x $scale x $scale)"
xdotool key Return
kill "$program_pid"
echo "PASS: the program at scale $scale, on $DISPLAY; screenshots in $out_dir"
