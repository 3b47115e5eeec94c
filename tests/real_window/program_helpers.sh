# Helpers of the tests that drive the whole program with xdotool (sourced,
# not run, after xvfb_session.sh): places from the Qt host's inventory,
# clicks, the File menu by mnemonic, and the darkness of the graph area.
# $inventory names the inventory file.

# The x y width height of the first inventory line matching PATTERN in FILE.
place_of() { grep -E -- "$2" "$1" | head -1 | sed -E 's/.*" ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'; }
# The same for a child of CLASS with identifier ID.
child_place() { grep -E -- "^child $2 \"[^\"]*\" $3 " "$1" | head -1 | sed -E 's/.*" [0-9]+ ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'; }
click_at() { xdotool mousemove "$1" "$2" click 1; }
# Clicks the middle of the child CLASS ID.
click_child() {
    local x y w h
    read -r x y w h < <(child_place "$inventory" "$1" "$2")
    [[ -n ${h:-} ]] || fail "no $1 $2 to click"
    click_at $((x + w / 2)) $((y + h / 2))
}
# Clicks the middle of the child CLASS "TEXT" ID, for identifiers that
# the main window's children share.
click_child_named() {
    local x y w h
    read -r x y w h < <(grep -E -- "^child $1 \"$2\" $3 " "$inventory" | head -1 |
        sed -E 's/.*" [0-9]+ ([0-9-]+) ([0-9-]+) ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/')
    [[ -n ${h:-} ]] || fail "no $1 \"$2\" $3 to click"
    click_at $((x + w / 2)) $((y + h / 2))
}
# Clicks the middle of the first inventory line matching PATTERN, a line
# without an identifier before its place (a menu, a message box's button).
click_place() {
    local x y w h
    read -r x y w h < <(place_of "$inventory" "$1")
    [[ -n ${h:-} ]] || fail "nothing like '$1' to click"
    click_at $((x + w / 2)) $((y + h / 2))
}
# Opens the menu TITLE (as the inventory names it, "&File") and picks the
# entry with the mnemonic KEY.
menu_pick() {
    local x y w h
    read -r x y w h < <(place_of "$inventory" "^menu \"$1\"")
    [[ -n ${h:-} ]] || fail "no menu $1"
    click_at $((x + w / 2)) $((y + h / 2))
    wait_for "$inventory" "^popup \"$1\" "
    xdotool key "$2"
}
file_menu() { menu_pick '&File' "$1"; }
# The part of the client area the graph takes, well inside it: the lower
# third below the bar, away from the axis labels.  The fraction of it that
# is dark in the screenshot FILE.
graph_dark_fraction() {
    local cx cy cw ch
    read -r cx cy cw ch < <(grep -E '^client ' "$inventory" | head -1 | awk '{print $3, $4, $5, $6}')
    convert "$1" -crop "$((cw / 2))x$((ch / 5))+$((cx + cw / 4))+$((cy + ch * 3 / 4))" +repage \
        -colorspace Gray -threshold 50% -format '%[fx:1-mean]' info:
}
# The columns (or, with "rows", the rows) of a part of a screenshot that
# hold a dark pixel, as a string of 1 and 0: FILE X Y W H [rows].
dark_profile_of() {
    local size=$4x1!
    [[ ${6:-} == rows ]] && size=1x$5!
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 50% -scale "$size" \
        -depth 8 txt:- | awk 'NR > 1 { gsub(/[(),]/, " "); printf "%s", ($3 < 255 ? 1 : 0) }'
}
# Waits up to SECONDS for the process PID to end, looking every 0.1 s.
wait_end() {
    for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}
# A voice file of 2000 mid-line samples in one voice block of time
# constant TC (131 is 8000 Hz, 255 the fastest rate a file can state) on
# standard output.
flat_voice() {
    printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'
    printf '\x01\xd2\x07\x00'
    printf "\\x$(printf %02x "$1")\\x00"
    head -c 2000 /dev/zero | tr '\0' '\200'
    printf '\x00'
}
# Starts the program ($program) with ARGS, its inventory in $inventory and
# its output in program.log, and waits for its window: sets program_pid and
# main_window.
start_program() {
    CORVANE_QT_INVENTORY=$inventory "$program" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
    main_window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corvane$' | head -1) ||
        fail "no window titled Corvane appeared"
}
# The X window of the open box titled TITLE, other than the main window
# ($main_window).
box_window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" | grep -vx "${main_window:-none}" | head -1) || true
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no X window for the box $1"
}
