#!/usr/bin/env bash
# A long libFuzzer run for maintainers: one job at a time on each of WORKERS
# processes (libFuzzer's fork mode), going on past any failing input. New
# inputs stay in WORK_DIR/corpus, so the next run starts where this one
# stopped; failing inputs land in WORK_DIR/artifacts/. The seed and
# regression folders are only read. Prints the executions and the findings.
#   fuzz_long.sh FUZZER SECONDS WORKERS WORK_DIR CORPUS_DIR...
set -euo pipefail
fuzzer=$1 seconds=$2 workers=$3 work=$4
shift 4
mkdir -p "$work/corpus" "$work/artifacts"
log=$work/fuzz-$(date -u +%Y%m%dT%H%M%SZ).log
artifactsBefore=$(find "$work/artifacts" -type f | wc -l)
status=0
echo "fuzzing for $seconds s on $workers workers; log: $log"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$fuzzer" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$@" >"$log" 2>&1 || status=$?
# The fork mode's status lines: "#RUNS: cov: ... oom/timeout/crash: O/T/C time: Ss ...".
last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)
runs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
elapsed=$(sed -n 's/.* time: \([0-9]*\)s.*/\1/p' <<<"$last")
failures=$(sed -n 's|.*oom/timeout/crash: \([0-9/]*\).*|\1|p' <<<"$last")
found=$(($(find "$work/artifacts" -type f | wc -l) - artifactsBefore))
echo "fuzzing: ${runs:-?} executions in ${elapsed:-?} s on $workers workers," \
    "oom/timeout/crash ${failures:-?}, $found new failing inputs, status $status" | tee "$work/summary.txt"
if [[ $found -gt 0 ]]; then
    echo "failing inputs in $work/artifacts/ (the newest, last):"
    ls -tr "$work/artifacts/" | tail -n $((found < 10 ? found : 10))
fi
if [[ $status -ne 0 || $found -gt 0 || ${failures:-0/0/0} != 0/0/0 ]]; then
    exit 1
fi
