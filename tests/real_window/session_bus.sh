# Message buses of the real-window tests (sourced, not run).
#
#   private_bus_conf FILE SOCKET
#       writes a session bus's configuration to FILE: it listens on SOCKET
#       and starts no service on a name's behalf, so nothing of the
#       machine's or the user's comes up through it.
#   under_accessibility_bus SCRIPT ARGS... [-- TOOL...]
#       run first thing by a test that reads the program over AT-SPI: it
#       checks the accessibility tools (and each TOOL) and runs SCRIPT again
#       with ARGS under a private session bus (dbus-run-session), for the
#       accessibility bus to hang off; inside that run it returns at once.

private_bus_conf() {
    cat >"$1" <<BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUS
}

under_accessibility_bus() {
    [[ -z ${CORVANE_PRIVATE_BUS:-} ]] || return 0
    local script=$1 args=() tools=(dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3) tool
    shift
    while (($#)) && [[ $1 != -- ]]; do args+=("$1"); shift; done
    (($#)) && { shift; tools+=("$@"); }
    for tool in "${tools[@]}"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (bash scripts/setup.sh test installs it)"; exit 1; }
    done
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
        { echo "FAIL: python3-pyatspi is not installed (bash scripts/setup.sh test installs it)"; exit 1; }
    CORVANE_PRIVATE_BUS=1 exec dbus-run-session -- bash "$script" "${args[@]}"
}
