#!/usr/bin/env bash
# A 51-byte file through the card's sound-server device: 256 samples of
# silence, then an endless repeat of one sample at 192 kHz, whose body
# comes to no frame at the device's rate.  The probe plays it, stops it and
# terminates the driver; each call must come back within a second (a
# spinning audio callback would hold the device's lock for ever).  Runs
# against the sound server the environment names (run_sound_test.sh starts
# a private one).
#
# Usage: run_endless_loop_stop.sh SOUND_PROBE DRIVER_FILE
set -euo pipefail
probe=$1
driver=$2

work=$(mktemp -d /tmp/corvane-loop-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$driver" ct-voice.drv
printf '\x43\x72\x65\x61\x74\x69\x76\x65\x20\x56\x6f\x69\x63\x65\x20\x46\x69\x6c\x65\x1a\x1a\x00\x0a\x01\x29\x11\x03\x03\x00\x00\xff\x00\x83\x06\x02\x00\x00\xff\xff\x01\x03\x00\x00\xfb\x00\x80\x07\x00\x00\x00\x00' > endless.voc
if [[ $(stat -c %s endless.voc) != 51 ]]; then
    echo "the test file is not 51 bytes"
    exit 1
fi
"$probe" play-stop endless.voc
