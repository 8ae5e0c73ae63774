#!/usr/bin/env bash
# A bounded libFuzzer run: fresh working corpus, the read-only seed and
# regression folders, a time limit; prints the executions and the time.
#   fuzz_bounded.sh FUZZER SECONDS WORK_DIR CORPUS_DIR...
set -euo pipefail
fuzzer=$1 seconds=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
log=$work/fuzz.log
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$@" >"$log" 2>&1 || status=$?
tail -n 25 "$log"
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
elapsed=$(sed -n 's/^stat::total_time_sec[^:]*: *//p;s/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
echo "fuzzing: ${runs:-?} executions in ${elapsed:-?} s, status $status" | tee "$work/summary.txt"
if [[ $status -ne 0 ]] || compgen -G "$work/artifacts/*" >/dev/null; then
    echo "failing inputs kept in $work/artifacts/:"
    ls -l "$work/artifacts/"
    exit 1
fi
