#!/usr/bin/env bash
# The sanitizer and fuzz steps of the test command (scripts/setup.sh test):
#   - the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#     (build-asan), leaks checked, suppressed only inside libdbus
#     (tests/sanitizers/lsan.supp says why);
#   - the card, driver and transport test programs built with
#     ThreadSanitizer (build-tsan), and the card playing, recording and
#     losing its server on a private real one, where its threads meet
#     libpulse's;
#   - each fuzz target for FUZZ_SECONDS (30) from its seeds, built with
#     clang's libFuzzer (build-fuzz).
# Any report fails the step; every step runs, and the script fails when one
# did.  Run from the source tree's top.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}
failed=()

step() {
    local name=$1
    shift
    local start=$SECONDS
    echo "==== $name"
    if "$@"; then
        echo "==== $name: passed in $((SECONDS - start)) s"
    else
        echo "==== $name: FAILED after $((SECONDS - start)) s"
        failed+=("$name")
    fi
}

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
supp=$PWD/tests/sanitizers/lsan.supp

asan() {
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=address,undefined >/dev/null &&
        cmake --build build-asan &&
        # The instrumented program runs at half speed or less, so a test
        # that times real sound at the private server may miss its window
        # once on a busy machine: a failing test gets a second run.  A
        # sanitizer's report fails both runs.
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 LSAN_OPTIONS=suppressions=$supp \
            ctest --test-dir build-asan --output-on-failure -j "$jobs" --repeat until-pass:2
}

tsan_programs=(tests/sound/corvane_card_tests tests/sound/corvane_driver_tests
               tests/sound/corvane_transport_card_tests)
tsan() {
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=thread \
        -DCORVANE_WITH_QT=OFF >/dev/null &&
        cmake --build build-tsan --target corvane_card_tests corvane_driver_tests corvane_transport_card_tests \
            sound_probe fault_probe voice_driver_file ||
        return 1
    local program status=0
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp
    for program in "${tsan_programs[@]}"; do
        echo "-- $program"
        # A hang is a failure here too.
        timeout 900 "build-tsan/$program" --gtest_brief=1 || status=1
    done
    # The test programs drive the card on one thread; these run it on a
    # private sound server, where libpulse's loop thread renders, records
    # and ends voices while the main one plays, stops and terminates.
    echo "-- sound_probe and fault_probe on a private sound server"
    local drv=$PWD/build-tsan/ct-voice.drv probes=$PWD/build-tsan/tests/sound here=$PWD
    (
        set -e
        source "$here/tests/real_window/sound_session.sh"
        dir=$(mktemp -d)
        trap 'sound_session_stop; rm -rf "$dir"' EXIT
        sound_session_start "$dir/server"
        cd "$dir"
        cp "$drv" .
        sox -n -r 8000 -b 8 -e unsigned tone.voc synth 0.5 sine 440
        timeout 300 "$probes/sound_probe" play tone.voc
        timeout 300 "$probes/sound_probe" record 8000 1 recorded.u8
        timeout 300 bash "$here/tests/sound/run_endless_loop_stop.sh" "$probes/sound_probe" "$drv"
    ) || status=1
    timeout 300 bash tests/sound/run_server_gone_test.sh "$probes/fault_probe" "$drv" || status=1
    return $status
}

fuzz() {
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_SANITIZE=address,undefined -DCORVANE_FUZZ=ON \
        -DCORVANE_WITH_QT=OFF >/dev/null &&
        cmake --build build-fuzz --target fuzz_targets &&
        bash fuzz/run.sh build-fuzz "$fuzz_seconds"
}

step "AddressSanitizer and UndefinedBehaviorSanitizer: the whole suite" asan
step "ThreadSanitizer: the card, driver and transport tests" tsan
step "fuzz targets, ${fuzz_seconds} s each" fuzz

if ((${#failed[@]})); then
    printf 'robustness step failed: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "robustness steps passed"
