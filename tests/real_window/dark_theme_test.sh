#!/usr/bin/env bash
# The program under a dark desktop theme, on a real X server (Xvfb) with a
# window manager (openbox): THEME is gtk3 (GTK's Adwaita:dark through Qt's
# gtk3 platform theme) or qt6ct (its "darker" colour scheme, in a private
# configuration).  The program's colours stay its own system colours
# whatever the desktop's palette: in the main window, the hardware
# settings, the file dialog and the data settings every control shows
# black text on its own light face: the radio buttons' labels (the IRQ
# numbers, the I/O addresses, ".VOC" and ".SND") black on the dialog's
# white, push buttons grey with black labels, the edits, the file list and
# the menu bar white with black text, the drop-down list light.
#
# The Qt host's inventory (CORVANE_QT_INVENTORY) says where each control
# is; the screenshots, kept in OUT_DIR, are measured there.
#
# Usage: dark_theme_test.sh PROGRAM THEME OUT_DIR
set -euo pipefail
program=$(realpath "${1:?usage: dark_theme_test.sh PROGRAM THEME OUT_DIR}")
theme=${2:?}
out_dir=${3:?}
here=$(dirname "${BASH_SOURCE[0]}")

tools=(xdotool xprop import openbox sox)
pid_vars="program_pid wm_pid sound_server_pid"
source "$here/program_session.sh"

plugins=$(dirname "$(find /usr/lib -path '*qt6/plugins/platformthemes/*' -print -quit 2>/dev/null || true)")
case $theme in
    gtk3)
        [[ -f $plugins/libqgtk3.so ]] ||
            fail "Qt's gtk3 platform theme is not installed (bash scripts/setup.sh test installs it)"
        theme_env=(QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark)
        theme_library=libqgtk3.so
        ;;
    qt6ct)
        scheme=/usr/share/qt6ct/colors/darker.conf
        [[ -f $plugins/libqt6ct.so && -f $scheme ]] ||
            fail "qt6ct is not installed (bash scripts/setup.sh test installs it)"
        mkdir -p "$work/config/qt6ct"
        printf '[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\nstyle=Fusion\n' "$scheme" \
            >"$work/config/qt6ct/qt6ct.conf"
        theme_env=(QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME=$work/config)
        theme_library=libqt6ct.so
        ;;
    *) fail "unknown theme $theme" ;;
esac

# A part of a screenshot is a light face with black text on it: its mean
# brightness is above LIGHTEST (0 black, 1 white) and its darkest pixel
# black.  Waits for the window's paint: the part is measured again in new
# screenshots until it is so, for up to 5 s.  WHAT X Y W H LIGHTEST
light_with_black_text() {
    local what=$1 x=$2 y=$3 w=$4 h=$5 lightest=$6 shot=$out_dir/dark_$theme.png m d
    for _ in $(seq 50); do
        import -window root "$shot"
        m=$(mean "$shot" "$x" "$y" "$w" "$h")
        d=$(darkest "$shot" "$x" "$y" "$w" "$h")
        below "$lightest" "$m" && below "$d" 0.3 && return 0
        sleep 0.1
    done
    fail "$what at $x,$y ${w}x$h is not black on a light face (mean $m, darkest $d) in $shot"
}
# The x y width height of the child CLASS "TEXT" ID (a regular
# expression): the main window's children share identifiers with the
# dialogs'.
named_child_place() {
    grep -E -- "^child $1 \"$2\" $3 " "$inventory" | head -1 |
        sed -E 's/.*" [0-9]+ ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'
}
# The inside of the child CLASS "TEXT" ID, inside its frame: LIGHTEST.
check_child() {
    local x y w h
    read -r x y w h < <(named_child_place "$1" "$2" "$3")
    [[ -n ${h:-} ]] || fail "no $1 \"$2\" $3 in the inventory"
    light_with_black_text "$1 \"$2\" $3" $((x + 2)) $((y + 2)) $((w - 4)) $((h - 4)) "$4"
}
# A radio button's label: the button's right half, past its mark (three
# quarters of the font's height, where the button is about two wide).
# TEXT ID
check_radio_label() {
    local x y w h
    read -r x y w h < <(named_child_place BUTTON "$1" "$2")
    [[ -n ${h:-} ]] || fail "no radio button \"$1\" $2 in the inventory"
    light_with_black_text "the label of radio button $1" $((x + w / 2)) "$y" $((w - w / 2)) "$h" 0.75
}
wait_gone() {
    for _ in $(seq 100); do grep -qE "^window [0-9]+ \"$1\" " "$inventory" || return 0; sleep 0.1; done
    fail "the window $1 stays open"
}

start_window_manager
cd "$work"
sox -n -r 8000 -b 8 -e unsigned voice.voc synth 1 sine 440 vol 0.8
env "${theme_env[@]}" QT_LOGGING_RULES=qt.core.library.debug=true CORVANE_QT_INVENTORY=$inventory "$program" voice.voc \
    >"$work/program.log" 2>&1 &
program_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' >/dev/null || fail "no window titled Corvane appeared"
wait_for "$inventory" '^child STATIC "8000" 6 .* visible'
# The theme is really the desktop's: Qt loaded its plugin.
grep -q "platformthemes/$theme_library\" loaded library" "$work/program.log" ||
    fail "Qt did not load the $theme platform theme"

echo "== the main window"
read -r mx my mw mh < <(place_of "$inventory" '^menu "&File"')
light_with_black_text "the menu bar's File" "$mx" "$my" "$mw" "$mh" 0.85
check_child BUTTON Play 1 0.6
check_child BUTTON Record 3 0.6

echo "== Settings > Hardware"
menu_pick '&Settings' h
wait_for "$inventory" '^window [0-9]+ "SoundBlaster Settings" .* visible$'
wait_for "$inventory" '^child BUTTON "260" 25 .* visible'
radios=("2 10" "3 11" "5 12" "7 13" "210 20" "220 21" "230 22" "240 23" "250 24" "260 25")
for radio in "${radios[@]}"; do check_radio_label $radio; done
check_child BUTTON OK 1 0.6
check_child BUTTON Cancel 2 0.6
import -window root "$out_dir/dark_${theme}_hardware.png"
xdotool key Escape
wait_gone "SoundBlaster Settings"

echo "== File > Open"
file_menu o
wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
wait_for "$inventory" '^listitem 18 "voice.voc" '
check_radio_label '\.VOC' 20
check_radio_label '\.SND' 21
# The name in the edit is selected, on the highlight's dark blue.
check_child EDIT '[^"]*' 16 0.7
check_child LISTBOX '' 18 0.85
check_child BUTTON OK 1 0.6
import -window root "$out_dir/dark_${theme}_file_dialog.png"
xdotool key Escape
wait_gone "Open/Save Voice File"

echo "== Settings > Data File"
menu_pick '&Settings' d
wait_for "$inventory" '^window [0-9]+ "Record" .* visible$'
wait_for "$inventory" '^combo 3 0$'
check_child EDIT 8000 2 0.85
check_child COMBOBOX '[^"]*' 3 0.6
check_child BUTTON Ok 1 0.6
import -window root "$out_dir/dark_${theme}_data_settings.png"
click_child_named BUTTON Cancel 4
wait_gone "Record"

kill "$program_pid"
echo "PASS: the program's own colours under the $theme theme; screenshots in $out_dir"
