# A private PulseAudio server for tests that must hear the program (sourced,
# not run).  Its null sink "speaker" is the default sink, heard through
# speaker.monitor; a second null sink "tone_in" behind the remapped source
# "microphone" is the default source, so whatever is played into tone_in
# is what a recording hears.  Runs as root without sound hardware.
#
#   source sound_session.sh
#   sound_session_start DIR   # the server's files go in DIR (made here)
#
# sound_session_start exits the calling script with 77 when a tool is
# missing.  Afterwards PULSE_SERVER, XDG_RUNTIME_DIR, HOME and
# SDL_AUDIODRIVER point the program and the pa tools at the server, and
# $sound_server_pid holds its process id: the caller kills it at exit
# (xvfb_session.sh does when "sound_server_pid" is in its pid_vars).

sound_server_pid=

sound_session_start() {
    local dir=$1 tool
    for tool in pulseaudio pactl parec paplay sox; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed (bash scripts/setup.sh test installs it)"
            exit 77
        fi
    done
    mkdir -p "$dir"
    export XDG_RUNTIME_DIR=$dir/run HOME=$dir/home
    mkdir -p "$XDG_RUNTIME_DIR/pulse" "$HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset PULSE_SERVER
    cat > "$dir/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native
load-module module-null-sink sink_name=speaker rate=48000
load-module module-null-sink sink_name=tone_in rate=48000
load-module module-remap-source source_name=microphone master=tone_in.monitor
load-module module-null-sink sink_name=drain rate=48000
load-module module-loopback source=speaker.monitor sink=drain latency_msec=10
load-module module-loopback source=tone_in.monitor sink=drain latency_msec=10
set-default-sink speaker
set-default-source microphone
PA
    pulseaudio -n -F "$dir/server.pa" --exit-idle-time=-1 --daemonize=no --disallow-exit \
        --log-target=file:"$dir/server.log" &
    sound_server_pid=$!
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! pactl info >/dev/null 2>&1; then
        echo "the private sound server did not start:"
        cat "$dir/server.log"
        exit 1
    fi
    # An idle null sink renders in 2-second blocks until the loopbacks take
    # hold: one short capture from each monitor gets past that.
    local monitor
    for monitor in speaker.monitor tone_in.monitor; do
        timeout 3 parec -d "$monitor" --raw >/dev/null 2>&1 || true
    done

    export SDL_AUDIODRIVER=pulseaudio
    # In sanitizer builds: the sound library's own leaks are not ours.
    printf 'leak:libpulse\n' > "$dir/leaks.supp"
    export LSAN_OPTIONS="suppressions=$dir/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}
