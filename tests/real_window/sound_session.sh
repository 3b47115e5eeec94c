# A private sound server for tests that must hear the program (sourced,
# not run).  CORVANE_SOUND_SERVER picks it: "pulseaudio" (the default) or
# "pipewire" (PipeWire, WirePlumber and PipeWire's pulse server, which the
# program reaches through the same client library).  Its null sink
# "speaker" is the default sink, heard through speaker.monitor; a second
# null sink "tone_in" behind the remapped source "microphone" is the
# default source, so whatever is played into tone_in is what a recording
# hears; loopbacks from both monitors into a third null sink, "drain", keep
# them read at a low latency.  Runs as root without sound hardware.
#
#   source sound_session.sh
#   sound_session_start DIR        # the server's files go in DIR (made here)
#   sound_session_start_empty DIR  # the same server with no sink or source
#   sound_session_stop             # ends every process started here
#
# Both starts exit the calling script with 77 when a tool is missing, and
# with 1 (after printing the server's logs) when the server does not come
# up.  Afterwards PULSE_SERVER, XDG_RUNTIME_DIR and HOME point the program
# and the pa tools at the server, and $sound_server_pid holds the process
# clients talk to: the pulseaudio daemon, or pipewire-pulse.  Killing it
# (SIGKILL too) takes the whole server down, so the server is gone for
# every client; under PipeWire the daemon, WirePlumber and their private
# message bus are its children and get a parent-death signal.  Callers run
# sound_session_stop at exit, which also waits until all of them are gone;
# ${sound_session_pids[@]} lists them all as "pid:start time".

sound_server_pid=
# Each process started here as "pid:start time", the server first, so a
# pid the system has given to someone else since is never signalled.
sound_session_pids=()

sound_session_start() { _sound_session_up "$1" full; }
sound_session_start_empty() { _sound_session_up "$1" empty; }

sound_session_stop() {
    local entry
    for entry in "${sound_session_pids[@]}"; do
        _sound_session_ours "$entry" && kill "${entry%%:*}" 2>/dev/null || true
    done
    for entry in "${sound_session_pids[@]}"; do
        for _ in $(seq 50); do
            _sound_session_ours "$entry" || break
            sleep 0.1
        done
        _sound_session_ours "$entry" && kill -KILL "${entry%%:*}" 2>/dev/null || true
    done
    # The server is this shell's child: reaped here, unless the caller was
    # first.
    if [[ -n $sound_server_pid ]]; then
        wait "$sound_server_pid" 2>/dev/null || true
    fi
    sound_server_pid=
    sound_session_pids=()
    return 0
}

# The start time of process PID (clock ticks since boot), printed; fails
# when there is no such process or it has ended and awaits its reaping.
_sound_session_started() {
    local stat fields
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    read -ra fields <<<"${stat##*) }"
    [[ ${fields[0]} != Z ]] || return 1
    echo "${fields[19]}"
}
_sound_session_running() { _sound_session_started "$1" >/dev/null; }
# Whether "pid:start time" is still the process we started.
_sound_session_ours() {
    local now
    now=$(_sound_session_started "${1%%:*}") && [[ $now == "${1#*:}" ]]
}

_sound_session_fail() {
    local log
    echo "the private sound server did not start: $1"
    for log in "$2"/*.log; do
        [[ -f $log ]] && { echo "--- ${log##*/}:"; tail -n 40 "$log"; }
    done
    sound_session_stop
    exit 1
}

_sound_session_up() {
    local dir=$1 layout=$2 kind=${CORVANE_SOUND_SERVER:-pulseaudio} tool tools
    case $kind in
        pulseaudio) tools=(pulseaudio) ;;
        pipewire) tools=(pipewire pipewire-pulse wireplumber dbus-daemon setpriv) ;;
        *)
            echo "CORVANE_SOUND_SERVER is pulseaudio or pipewire, not '$kind'"
            exit 1
            ;;
    esac
    for tool in "${tools[@]}" pactl parec paplay sox; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed (bash scripts/setup.sh test installs it)"
            exit 77
        fi
    done
    sound_session_stop
    mkdir -p "$dir"
    dir=$(realpath "$dir")
    export XDG_RUNTIME_DIR=$dir/run HOME=$dir/home
    mkdir -p "$XDG_RUNTIME_DIR/pulse" "$HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset PULSE_SERVER
    "_sound_session_$kind" "$dir" "$layout"
    local started
    started=$(_sound_session_started "$sound_server_pid") || _sound_session_fail "$kind ended at once" "$dir"
    sound_session_pids=("$sound_server_pid:$started")
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        _sound_session_running "$sound_server_pid" || break
        sleep 0.1
    done
    pactl info >/dev/null 2>&1 || _sound_session_fail "no answer on $PULSE_SERVER" "$dir"
    if [[ $kind == pipewire ]]; then
        local name pid
        for name in dbus-daemon pipewire wireplumber; do
            pid=$(cat "$dir/$name.pid" 2>/dev/null) && started=$(_sound_session_started "$pid") ||
                _sound_session_fail "$name is not running" "$dir"
            sound_session_pids+=("$pid:$started")
        done
    fi
    [[ $layout == full ]] || return 0

    local module
    while read -ra module; do
        pactl load-module "${module[@]}" >/dev/null || _sound_session_fail "pactl load-module ${module[*]}" "$dir"
    done <<'MODULES'
module-null-sink sink_name=speaker rate=48000
module-null-sink sink_name=tone_in rate=48000
module-remap-source source_name=microphone master=tone_in.monitor
module-null-sink sink_name=drain rate=48000
module-loopback source=speaker.monitor sink=drain latency_msec=10
module-loopback source=tone_in.monitor sink=drain latency_msec=10
MODULES
    # Under PipeWire the defaults are WirePlumber's to keep, and it may
    # still be starting.
    for _ in $(seq 100); do
        pactl set-default-sink speaker 2>/dev/null && pactl set-default-source microphone 2>/dev/null &&
            [[ $(pactl get-default-sink) == speaker && $(pactl get-default-source) == microphone ]] && break
        sleep 0.1
    done
    [[ $(pactl get-default-sink) == speaker && $(pactl get-default-source) == microphone ]] ||
        _sound_session_fail "the defaults are not speaker and microphone" "$dir"
    # PulseAudio's null sinks render their first block of up to 2 s before
    # the loopbacks' low latency takes hold, and a capture started in that
    # time waits for the whole block: one byte from each monitor gets past
    # it.
    local monitor
    for monitor in speaker.monitor tone_in.monitor; do
        [[ $(timeout 5 parec -d "$monitor" --raw 2>/dev/null | head -c 1 | wc -c) == 1 ]] ||
            _sound_session_fail "nothing heard from $monitor" "$dir"
    done
}

_sound_session_pulseaudio() {
    local dir=$1
    printf 'load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n' \
        "$XDG_RUNTIME_DIR/pulse/native" >"$dir/server.pa"
    pulseaudio -n -F "$dir/server.pa" --exit-idle-time=-1 --daemonize=no --disallow-exit \
        --log-target=file:"$dir/server.log" </dev/null &
    sound_server_pid=$!
}

# PipeWire from configuration files of our own, so nothing of the
# machine's or the user's applies: no portal, no X11 bell, and no sink the
# pulse server makes up when there is none.
_sound_session_pipewire() {
    local dir=$1 run=$XDG_RUNTIME_DIR
    source "$(dirname "${BASH_SOURCE[0]}")/session_bus.sh"
    private_bus_conf "$dir/bus.conf" "$run/bus"
    cat >"$dir/pipewire.conf" <<'CONF'
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    link.max-buffers = 16
    default.clock.rate = 48000
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.*       = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt
        args = { nice.level = -11 }
        flags = [ ifexists nofail ]
    }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-profiler }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-device-factory }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
# What drives the graph when no device does.
context.objects = [
    { factory = spa-node-factory
        args = {
            factory.name    = support.node.driver
            node.name       = Dummy-Driver
            node.group      = pipewire.dummy
            priority.driver = 20000
        }
    }
    { factory = spa-node-factory
        args = {
            factory.name    = support.node.driver
            node.name       = Freewheel-Driver
            priority.driver = 19000
            node.group      = pipewire.freewheel
            node.freewheel  = true
        }
    }
]
CONF
    # A capture that asks for no latency gets its data in blocks of
    # pulse.default.frag, 2 s unless told, so a parec ended by a signal
    # loses up to its last 2 s; PulseAudio sends what it has as it comes.
    cat >"$dir/pipewire-pulse.conf" <<'CONF'
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.*       = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt
        args = { nice.level = -11 }
        flags = [ ifexists nofail ]
    }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-protocol-pulse }
]
pulse.properties = {
    server.address = [ "unix:native" ]
    pulse.default.frag = 960/48000
}
CONF
    # WirePlumber without the device monitors, a private server must not
    # take the machine's sound card or camera: read after the 50-* files
    # that turn them on, before the 90-* ones that start them.
    local wp=$HOME/.config/wireplumber
    mkdir -p "$wp/main.lua.d" "$wp/bluetooth.lua.d"
    printf '%s\n' 'alsa_monitor.enabled = false' 'v4l2_monitor.enabled = false' \
        'libcamera_monitor.enabled = false' >"$wp/main.lua.d/51-private-server.lua"
    printf '%s\n' 'bluez_monitor.enabled = false' >"$wp/bluetooth.lua.d/51-private-server.lua"

    ( _sound_session_pipewire_tree "$dir" ) </dev/null &
    sound_server_pid=$!
}

# Run in a subshell, which becomes pipewire-pulse; what it starts before
# that gets a parent-death signal, so it ends with pipewire-pulse however
# that ends.  WirePlumber quits at once without a session bus (its portal
# permission store), hence the private one.
_sound_session_pipewire_tree() {
    local dir=$1 run=$XDG_RUNTIME_DIR
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$run/bus XDG_CONFIG_HOME=$HOME/.config \
           XDG_STATE_HOME=$HOME/.local/state XDG_DATA_HOME=$HOME/.local/share
    unset DISPLAY WAYLAND_DISPLAY PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PIPEWIRE_CONFIG_DIR \
          WIREPLUMBER_CONFIG_DIR
    _sound_session_spawn dbus-daemon "$run/bus" dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile
    _sound_session_spawn pipewire "$run/pipewire-0" pipewire -c "$dir/pipewire.conf"
    _sound_session_spawn wireplumber "" wireplumber
    exec pipewire-pulse -c "$dir/pipewire-pulse.conf" >"$dir/pipewire-pulse.log" 2>&1
}

# Starts NAME's command in the background with its log and pid file in
# $dir, and waits for SOCKET unless it is empty.
_sound_session_spawn() {
    local name=$1 socket=$2
    shift 2
    setpriv --pdeathsig TERM "$@" >"$dir/$name.log" 2>&1 &
    echo $! >"$dir/$name.pid"
    [[ -n $socket ]] || return 0
    for _ in $(seq 100); do
        [[ -S $socket ]] && return 0
        sleep 0.05
    done
    echo "no socket $socket after 5 s" >>"$dir/$name.log"
    exit 1
}
