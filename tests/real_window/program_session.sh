# The start of a test that drives the whole program in a real window
# (sourced, not run): once $tools, $pid_vars and $out_dir are set (and
# XVFB_SCREEN where the screen is not the usual one), a private Xvfb, a
# private sound server for the card, ended at exit, the inventory file the
# Qt host writes ($inventory) and the helpers that read it.
mkdir -p "$out_dir"
out_dir=$(realpath "$out_dir")
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/sound_session.sh"
trap 'sound_session_stop; cleanup' EXIT
sound_session_start "$work/sound"
inventory=$work/inventory
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
