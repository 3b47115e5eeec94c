#!/usr/bin/env bash
# Runs every fuzz target of a build made with -DCORVANE_FUZZ=ON from the
# seeds the tests' block builders make, each for a while.  A crash, a
# timeout (a hang is a fault), a leak or a sanitizer report fails the run;
# the input that caused it is kept in <build>/fuzz/artifacts/<target>/.
#   fuzz/run.sh <build-dir> [seconds per target] [jobs per target]
# Jobs above 1 run libFuzzer's fork mode, which goes on past a finding.
set -euo pipefail
build=${1:?usage: fuzz/run.sh <build-dir> [seconds] [jobs]}
seconds=${2:-30}
jobs=${3:-1}
# Absolute: two targets make a scratch directory their current one.
work=$(cd "$build" && pwd)/fuzz
# FUZZ_TARGETS may name some of them.
targets=(${FUZZ_TARGETS:-voice_open card_chain file_dialog})

# Seeds of this run's own, so runs of single targets may go side by side.
seeds=$(mktemp -d "$work/seeds.XXXXXX")
trap 'rm -rf "$seeds"' EXIT
"$work/make_fuzz_seeds" "$seeds"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
failed=0
for target in "${targets[@]}"; do
    corpus=$work/corpus/$target
    artifacts=$work/artifacts/$target
    mkdir -p "$corpus" "$artifacts"
    # The file and chain targets take a whole segment and a little more,
    # so the size limits (65,535 bytes of ".VOC", 65,503 of ".SND") and a
    # 64 KB segment's end are reached.
    case $target in
        voice_open | card_chain) max_len=65600 ;;
        *) max_len=4096 ;;
    esac
    options=(-max_total_time="$seconds" -timeout=10 -max_len="$max_len" -rss_limit_mb=2048
             -artifact_prefix="$artifacts/" -print_final_stats=1)
    if ((jobs > 1)); then
        options+=(-fork="$jobs" -ignore_crashes=1)
    fi
    echo "== $target: ${seconds}s, $jobs job(s)"
    log=$work/$target.log
    status=0
    "$work/${target}_fuzz" "${options[@]}" "$corpus" "$seeds/$target" >"$log" 2>&1 || status=$?
    grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -1 || true
    grep -E '^stat::number_of_executed_units' "$log" | tail -1 || true
    if ((status != 0)) || [[ -n $(ls -A "$artifacts") ]]; then
        echo "$target: FAILED (exit $status); the last lines of $log and the inputs in $artifacts:" >&2
        tail -40 "$log" >&2
        ls -l "$artifacts" >&2
        failed=1
    fi
done
exit $failed
