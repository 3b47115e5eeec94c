#!/usr/bin/env bash
# The program's file name dialog on a real X server (Xvfb, no window
# manager): the probe opens it over a directory holding take1.voc,
# TAKE2.VOC, hello.snd and sub/; the dialog shows the ".voc" files and the
# subdirectories with "Open File Name:", the directory and ".VOC" checked;
# a click on an entry shows it in the edit box; Tab goes on to the edit
# box, and "take1" typed over its text and Enter choose take1.voc in that
# directory.  Two more runs: Enter on Cancel cancels though a name is
# typed; with the name box emptied Enter does nothing (OK is disabled),
# and a quit message (the probe's "quit" mode, on SIGUSR1) cancels the
# dialog, which goes back to its first directory, and the probe's own loop
# then ends.  Over a tree that also holds a file of a 124-byte name and
# the files a?b.voc and a1b.voc, a double-click on the long name chooses
# that whole name, and one on a?b.voc chooses a?b.voc, not a pattern.
#
# The Qt host's inventory (CORVANE_QT_INVENTORY) says what is where; the
# screenshots, kept in OUT_DIR, show that it is really on the screen.
#
# Usage: file_dialog_test.sh PROBE OUT_DIR
set -euo pipefail
probe=$(realpath "${1:?usage: file_dialog_test.sh PROBE OUT_DIR}")
out_dir=${2:?}
mkdir -p "$out_dir"
out_dir=$(realpath "$out_dir")

tools=(xdotool import)
pid_vars="probe_pid"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

# x y width height of a child: its class, its text, its identifier.
child_place() {
    grep -E -- "^child $1 \"$2\" $3 " "$inventory" | head -1 |
        sed -E 's/.*" [0-9]+ ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'
}
# x y width height of a list entry.
item_place() {
    grep -E -- "^listitem 18 \"$1\" " "$inventory" | head -1 |
        sed -E 's/.*" ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'
}
# What the probe printed for KEY.
field() { sed -n "s/^$1 //p" "$log"; }

# Starts a run of the probe named NAME (with the probe's ARGS), its
# inventory and output named after it, and waits for the dialog with the
# focus in its name box.  Sets inventory, log and tree.
mkdir "$work/tmp"
launch_probe() {
    local name=$1
    shift
    inventory=$work/inventory-$name
    log=$work/$name.log
    TMPDIR=$work/tmp CORVANE_QT_INVENTORY=$inventory "$probe" "$@" >"$log" 2>"$work/$name-errors.log" &
    probe_pid=$!
    wait_for "$inventory" '^window [0-9]+ "Open/Save Voice File" .* visible$'
    timeout 20 xdotool search --sync --onlyvisible --name '^Open/Save Voice File$' >/dev/null ||
        fail "no X window titled Open/Save Voice File appeared"
    tree=$(sed -n 's/^directory //p' "$log")
    [[ -n $tree ]] || fail "the probe did not say where its directory is"
    wait_for "$inventory" '^focus EDIT 16$'
}
# Waits for the probe to end by itself (else fails with WHY) and checks
# its exit status.
probe_ends() {
    timeout 10 tail --pid="$probe_pid" -f /dev/null || fail "$1"
    local status=0
    wait "$probe_pid" || status=$?
    probe_pid=
    ((status == 0)) || fail "the probe ended with $status"
}

launch_probe choose

# What the dialog holds: the .voc files in any letter case, then the
# subdirectories (the parent's too); not the .snd file.
entries=$(sed -nE 's/^listitem 18 "([^"]*)".*/\1/p' "$inventory" | paste -sd'|')
[[ $entries == "take1.voc|TAKE2.VOC|[..]|[sub]" || $entries == "TAKE2.VOC|take1.voc|[..]|[sub]" ]] ||
    fail "the list holds $entries"
grep -qE "^child STATIC \"Open File Name:\" 65535 .* visible" "$inventory" || fail "no label Open File Name:"
grep -qE "^child STATIC \"$tree\" 17 " "$inventory" || fail "the dialog does not show the directory $tree"
grep -qE '^child EDIT "\*\.VOC" 16 .* visible enabled$' "$inventory" || fail "the edit box does not hold *.VOC"
grep -qx 'checked 20' "$inventory" || fail ".VOC is not checked"
grep -qx 'checked 21' "$inventory" && fail ".SND is checked"

# The dialog on the screen: its client area lies over the owner's, and
# the label, the search pattern and the list entries are drawn in it.
read -r dx dy dw dh < <(grep -E '^window [0-9]+ "Open/Save Voice File"' "$inventory" |
    sed -E 's/.*" ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+) visible$/\1 \2 \3 \4/')
((dw > 200 && dh > 150)) || fail "the dialog is $dw x $dh"
shot=$out_dir/file_dialog.png
read -r lx ly lw lh < <(child_place STATIC "Open File Name:" 65535)
for _ in $(seq 50); do
    import -window root "$shot"
    below "$(darkest "$shot" "$lx" "$ly" "$lw" "$lh")" 0.4 && break
    sleep 0.1
done
below "$(darkest "$shot" "$lx" "$ly" "$lw" "$lh")" 0.4 || fail "no text where the label is"
convert "$shot" -crop "${dw}x${dh}+${dx}+${dy}" +repage "$out_dir/file_dialog_open.png"
below "$(mean "$shot" "$dx" "$dy" "$dw" "$dh")" 0.98 || fail "the dialog's place is blank"
read -r x y w h < <(child_place EDIT '\*\.VOC' 16)
below "$(darkest "$shot" $((x + 2)) $((y + 2)) $((w / 3)) $((h - 4)))" 0.4 || fail "no *.VOC in the edit box"
read -r x y w h < <(child_place LISTBOX "" 18)
below "$(darkest "$shot" $((x + 2)) $((y + 2)) $((w - 4)) $((h / 3)))" 0.4 || fail "no entries drawn in the list"
read -r x y w h < <(child_place BUTTON OK 1)
below "$(darkest "$shot" $((x + w / 4)) $((y + h / 4)) $((w / 2)) $((h / 2)))" 0.4 || fail "no OK on its button"

# A click on an entry puts its name into the edit box.
read -r x y w h < <(item_place TAKE2.VOC)
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
wait_for "$inventory" '^listitem 18 "TAKE2.VOC" .* selected$'
wait_for "$inventory" '^child EDIT "TAKE2.VOC" 16 '
wait_for "$inventory" '^focus LISTBOX 18$'
# Tab takes the focus on to the edit box, its text selected; the user types
# a name over it and presses Enter.
xdotool key Tab
wait_for "$inventory" '^focus EDIT 16$'
xdotool type --delay 30 take1
wait_for "$inventory" '^child EDIT "take1" 16 '
import -window root "$out_dir/file_dialog_typed.png"
xdotool key Return

probe_ends "the dialog did not end on Enter"
[[ $(field result) == 1 ]] || fail "the dialog's result is $(field result), not 1"
[[ $(field chosen) == 1 ]] || fail "the probe did not take the result as a chosen name"
[[ $(field path) == "$tree/" ]] || fail "szFilePath is '$(field path)', not '$tree/'"
[[ $(field name) == take1.voc ]] || fail "szFileName is '$(field name)', not take1.voc"
[[ $(field exists) == 1 ]] || fail "bExists is $(field exists)"
[[ $(field voc) == 1 ]] || fail "bVocFile is $(field voc)"
[[ $(field cwd) == "$tree" ]] || fail "the current directory is $(field cwd) afterwards"

# Enter with the focus on Cancel cancels, though a name is typed.
launch_probe cancel
xdotool type --delay 30 take1
wait_for "$inventory" '^child EDIT "take1" 16 '
xdotool key Tab
wait_for "$inventory" '^focus BUTTON 1$'
xdotool key Tab
wait_for "$inventory" '^focus BUTTON 2$'
xdotool key Return
probe_ends "the dialog did not end on Enter at Cancel"
[[ $(field result) == 0 && $(field chosen) == 0 ]] || fail "Enter at Cancel gave $(field result)"
[[ $(field name) == Untitled.VOC ]] || fail "after Cancel szFileName is '$(field name)'"

# With the name box empty OK is disabled and Enter does nothing: it lists
# nothing (a listing of everything would show hello.snd) and ends nothing.
launch_probe quit quit
xdotool key BackSpace
wait_for "$inventory" '^child EDIT "" 16 '
wait_for "$inventory" '^child BUTTON "OK" 1 .* disabled$'
xdotool key Return
xdotool type --delay 30 take
wait_for "$inventory" '^child EDIT "take" 16 .* visible enabled$'
grep -q '^listitem 18 "hello.snd"' "$inventory" && fail "Enter with OK disabled listed every file"
kill -0 "$probe_pid" 2>/dev/null || fail "the dialog ended on Enter with OK disabled"
# Into the subdirectory, then the quit message: the dialog cancels itself,
# back in its first directory with the old name, and the loop ends.
read -r x y w h < <(item_place '\[sub\]')
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat 2 --delay 80 1
wait_for "$inventory" "^child STATIC \"$tree/sub\" 17 "
kill -USR1 "$probe_pid"
probe_ends "the dialog did not end on the quit message"
[[ $(field result) == 0 && $(field chosen) == 0 ]] || fail "the quit gave the result $(field result), not 0"
[[ $(field name) == Untitled.VOC ]] || fail "after the quit szFileName is '$(field name)'"
[[ $(field cwd) == "$tree" ]] || fail "after the quit the current directory is $(field cwd)"
grep -qx 'loop ended' "$log" || fail "the probe's own loop did not end on the quit message"

# A double-click on a listed file chooses it by its whole name: one longer
# than the 80 characters the user may type, one that holds "?".
long_name=$(printf 'l%.0s' $(seq 120)).voc
for entry in "$long_name" 'a?b.voc'; do
    launch_probe names names
    pattern=$(printf '%s' "$entry" | sed 's/[?.]/\\&/g')
    wait_for "$inventory" "^listitem 18 \"$pattern\" "
    read -r x y w h < <(item_place "$pattern")
    [[ -n ${h:-} ]] || fail "no list entry $entry"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat 2 --delay 80 1
    probe_ends "the dialog did not end on a double-click on $entry"
    [[ $(field result) == 1 ]] || fail "a double-click on $entry gave $(field result), not 1"
    [[ $(field name) == "$entry" ]] || fail "a double-click on $entry chose '$(field name)'"
    [[ $(field exists) == 1 ]] || fail "bExists is $(field exists) for $entry"
    [[ $(field path) == "$tree/" ]] || fail "szFilePath is '$(field path)' for $entry"
done

echo "PASS: the file name dialog on $display; screenshots in $out_dir"
