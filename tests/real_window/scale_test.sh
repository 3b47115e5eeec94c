#!/usr/bin/env bash
# The program at a screen scale (QT_SCALE_FACTOR) on a real X server
# (Xvfb) with a window manager (openbox), started with a voice file: the graph fills
# the client area, its lines in black and white only (no greys from a
# picture stretched to the screen), the drawn text at the
# screen's pixels rather than the window's pixels repeated, every edge of
# the file dialog's group box and list on the screen (at a fractional
# scale a line in the window's pixels fell between the screen's), and the
# About box's icon whole, every pixel of its picture at the scale.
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

tools=(xdotool import sox openbox xprop)
pid_vars="program_pid wm_pid sound_server_pid"
XVFB_SCREEN=2560x1600x24
source "$here/program_session.sh"
start_window_manager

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

echo "== the file dialog's frames, every edge"
xdotool windowfocus --sync "$window"
xdotool key alt+f
wait_for "$inventory" '^popup "&File" '
xdotool key o
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" '^listitem 18 '
# A screen pixel of the window's coordinate V, as the widgets are placed.
on_screen() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", int(v * s + 0.5) }'; }
# Whether an edge of a frame is dark all along its middle half on the
# screen: FILE, the frame's X Y W H (the window's pixels), the edge.  The
# edge is looked for on the screen pixels of its window pixel, and the one
# on either side.
edge_whole() {
    local x=$2 y=$3 w=$4 h=$5 at from to strip
    case $6 in
        left | right)
            at=$x
            [[ $6 == right ]] && at=$((x + w - 1))
            from=$(on_screen $((y + h / 4))) to=$(on_screen $((y + 3 * h / 4)))
            strip=$(dark_profile_of "$1" $(($(on_screen "$at") - 1)) "$from" \
                $(($(on_screen $((at + 1))) - $(on_screen "$at") + 2)) $((to - from)) rows)
            ;;
        top | bottom)
            at=$y
            [[ $6 == bottom ]] && at=$((y + h - 1))
            from=$(on_screen $((x + w / 4))) to=$(on_screen $((x + 3 * w / 4)))
            strip=$(dark_profile_of "$1" "$from" $(($(on_screen "$at") - 1)) $((to - from)) \
                $(($(on_screen $((at + 1))) - $(on_screen "$at") + 2)))
            ;;
    esac
    [[ -n $strip && $strip != *0* ]]
}
read -r gx gy gw gh < <(child_place "$inventory" BUTTON 19)
read -r lx ly lw lh < <(child_place "$inventory" LISTBOX 18)
[[ -n ${gh:-} && -n ${lh:-} ]] || fail "no group box or file list in the inventory"
shot=$out_dir/scale_${scale}_file_dialog.png
for _ in $(seq 50); do
    import -window root "$shot"
    edge_whole "$shot" "$lx" "$ly" "$lw" "$lh" bottom && edge_whole "$shot" "$gx" "$gy" "$gw" "$gh" bottom && break
    sleep 0.1
done
# The group box's top line lies half a line down, broken by its title.
for edge in left right bottom; do
    edge_whole "$shot" "$gx" "$gy" "$gw" "$gh" "$edge" || fail "the group box has no $edge edge on the screen"
done
for edge in left top right bottom; do
    edge_whole "$shot" "$lx" "$ly" "$lw" "$lh" "$edge" || fail "the file list has no $edge edge on the screen"
done
echo "the group box's and the file list's edges whole"
xdotool key Escape
for _ in $(seq 100); do grep -qE '^window [0-9]+ "Open/Save Voice File" ' "$inventory" || break; sleep 0.1; done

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
# Screen pixel d of the 32 x 32 picture shown round(32 x scale) wide shows
# its pixel d / scale, rounded down: at 2 each pixel is 2 x 2, at 1.5 the
# even rows and columns are two pixels wide and the odd ones one.
due=$(sed -n 's/^ *"\([ .wctgsr]\{32\}\)",$/\1/p' "$here/../../resources/vanto.xpm" | awk -v s="$scale" '
    function cover(i,   d, n, shown) {
        shown = int(32 * s + 0.5)
        for (d = 0; d < shown; ++d) if (int(d * 32 / shown) == i) ++n
        return n
    }
    { for (x = 1; x <= 32; ++x) if (substr($0, x, 1) == "c") due += cover(x - 1) * cover(NR - 1) }
    END { print due }')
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
echo "the icon shows all $cyan cyan pixels ($picture_cyan at $scale)"
xdotool key Return
kill "$program_pid"
echo "PASS: the program at scale $scale, on $DISPLAY; screenshots in $out_dir"
