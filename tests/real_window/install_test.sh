#!/usr/bin/env bash
# An install into a temporary DESTDIR, as a packager or `sudo cmake
# --install` does it: exactly the program, its voice driver in the data
# directories' corvane/ with the demo voice, the desktop entry (valid by desktop-file-validate,
# handling audio/x-voc, Exec taking a file), the VANTO icon at the usual
# sizes, and corvane-voc with its manual page, and nothing else.  Then the
# installed program, started from
# another directory on a real X server (Xvfb) with a file name on its
# command line, finds its driver through the data directories and opens
# the file: no message box, the file's rate beside the bar.
#
# The build tree's install_manifest.txt, which the user's uninstall reads,
# is left as it was: cmake --install rewrites it with the test's files, so
# the test puts it back (or removes it when there was none), on failure
# too, and checks that it did.
#
# Usage: install_test.sh BUILD_DIR SOURCE_DIR CLOSE_REQUEST_TOOL OUT_DIR
set -euo pipefail
build_dir=$(realpath "${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR CLOSE_REQUEST_TOOL OUT_DIR}")
source_dir=$(realpath "${2:?}")
close_request=$(realpath "${3:?}")
out_dir=${4:?}
mkdir -p "$out_dir"
out_dir=$(realpath "$out_dir")

tools=(cmake desktop-file-validate identify compare xdotool import sox)
pid_vars="program_pid sound_server_pid"
source "$source_dir/tests/real_window/xvfb_session.sh"
# The installed program's card needs a sound server: a private one.
source "$source_dir/tests/real_window/sound_session.sh"
sound_session_start "$work/sound"

root=$work/root
prefix=/usr/local

manifest=$build_dir/install_manifest.txt
saved_manifest=$work/install_manifest.saved
# The manifest as it stands: a hash of its bytes, its size, mode and time,
# or "absent".
manifest_state() {
    if [[ -e $manifest ]]; then
        echo "sha256 $(sha256sum <"$manifest" | cut -d" " -f1), $(stat -c '%s bytes, mode %a, time %Y' "$manifest")"
    else
        echo absent
    fi
}
manifest_before=$(manifest_state)
[[ $manifest_before == absent ]] || cp -p "$manifest" "$saved_manifest"
manifest_restored=
restore_manifest() {
    [[ -z $manifest_restored ]] || return 0
    if [[ -e $saved_manifest ]]; then
        cp -p "$saved_manifest" "$manifest"
    else
        rm -f "$manifest"
    fi
    manifest_restored=1
}
# Put back on every way out; an interrupted test exits through the trap.
trap 'restore_manifest || true; cleanup' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

echo "== cmake --install into a DESTDIR"
DESTDIR=$root cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed"
# The install wrote the test's files into the manifest: put it back now,
# before anything else can fail, and see that it is as it was.
restore_manifest
manifest_after=$(manifest_state)
[[ $manifest_after == "$manifest_before" ]] ||
    fail "the build tree's install_manifest.txt is not as it was: '$manifest_before' before, '$manifest_after' after"
if [[ $manifest_before == absent ]]; then
    echo "the build tree has no install_manifest.txt, as before"
else
    echo "the build tree's install_manifest.txt is as it was, $(stat -c %s "$manifest") bytes"
fi

sizes=(16 24 32 48 64 128 256)
expected=(bin/corvane bin/corvane-voc share/man/man1/corvane-voc.1 share/applications/corvane.desktop
          share/corvane/ct-voice.drv share/corvane/demo.voc)
for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/corvane.png"); done
want=$(printf '%s\n' "${expected[@]}" | sort)
have=$(cd "$root$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
outside=$(cd "$root" && find . -mindepth 1 ! -type d | grep -v "^\.$prefix/" || true)
[[ -z $outside ]] || fail "files outside $prefix: $outside"
if [[ $have != "$want" ]]; then
    diff <(echo "$want") <(echo "$have") || true
    fail "the installed files are not the expected ones (- expected, + installed)"
fi
echo "installed exactly ${#expected[@]} files under $prefix"

[[ -x $root$prefix/bin/corvane ]] || fail "the installed program is not executable"
cmp -s "$root$prefix/share/corvane/ct-voice.drv" "$build_dir/ct-voice.drv" ||
    fail "the installed driver differs from the built one"
cmp -s "$root$prefix/share/corvane/demo.voc" "$build_dir/demo.voc" ||
    fail "the installed demo voice differs from the built one"

"$root$prefix/bin/corvane-voc" --help | grep -q '^Usage: corvane-voc info FILE' ||
    fail "the installed corvane-voc does not tell its usage"
cmp -s "$root$prefix/share/man/man1/corvane-voc.1" "$source_dir/voc/corvane-voc.1" ||
    fail "the installed manual page differs from voc/corvane-voc.1"

echo "== the desktop entry"
entry=$root$prefix/share/applications/corvane.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
field() { sed -n "s/^$1=//p" "$entry"; }
[[ $(field Type) == Application ]] || fail "Type is '$(field Type)'"
[[ $(field Name) == Corvane ]] || fail "Name is '$(field Name)'"
[[ $(field Icon) == corvane ]] || fail "Icon is '$(field Icon)', not the installed icon's name"
[[ $(field Exec) =~ ^corvane\ %[fF]$ ]] || fail "Exec '$(field Exec)' does not run corvane with a file"
[[ ";$(field Categories)" == *";Audio;"* ]] || fail "Categories '$(field Categories)' lack Audio"
[[ ";$(field MimeType)" == *";audio/x-voc;"* ]] || fail "MimeType '$(field MimeType)' lacks audio/x-voc"

echo "== the icons"
for size in "${sizes[@]}"; do
    icon=$root$prefix/share/icons/hicolor/${size}x${size}/apps/corvane.png
    [[ $(identify -format '%m %w %h' "$icon") == "PNG $size $size" ]] || fail "the ${size}x${size} icon is $(identify "$icon")"
    # Each is VANTO scaled without smoothing: the same pixels as the
    # program's own icon scaled the same way, transparency included.
    differ=$(convert "$source_dir/resources/vanto.xpm" -filter point -resize "${size}x${size}" png:- |
        compare -metric AE - "$icon" null: 2>&1) || true
    [[ $differ == 0 ]] || fail "the ${size}x${size} icon differs from VANTO in $differ pixels"
done

echo "== the installed program, from another directory, with a file to open"
# Nothing of the build is on any search path: not the current directory,
# not PATH; the data directories are the installed ones.
elsewhere=$work/elsewhere
mkdir -p "$elsewhere/my voices"
cd "$elsewhere"
sox -n -r 11025 -b 8 -e unsigned "my voices/take 1.voc" synth 0.5 sine 440 vol 0.5
tc=$(od -An -tu1 -j30 -N1 "my voices/take 1.voc" | tr -d ' ')
rate=$((1000000 / (256 - tc)))
inventory=$work/inventory
env -u XDG_DATA_HOME XDG_DATA_DIRS="$root$prefix/share" HOME="$work/home" PATH=/usr/bin:/bin \
    CORVANE_QT_INVENTORY="$inventory" "$root$prefix/bin/corvane" "my voices/take 1.voc" >"$work/program.log" 2>&1 &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -1) ||
    fail "no window titled Corvane appeared"
wait_for "$inventory" "^child STATIC \"$rate\" 6 .* visible"
wait_for "$inventory" '^child SCROLLBAR "" 5 .* visible'
if grep -E '^messagebox ' "$inventory"; then fail "the program showed a message box"; fi
sleep 0.3
import -window root "$out_dir/installed_with_file.png"
echo "the installed program found its driver and opened 'my voices/take 1.voc' at $rate Hz"

close_and_wait "$window" "$program_pid"
program_pid=
echo "PASS: install into DESTDIR, desktop entry, icons, and the installed program opening a file"
