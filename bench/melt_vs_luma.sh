#!/usr/bin/env bash
# The frei0r module against MLT's own luma transition in melt, side by side
# in one run: 1920 x 1080, 25 fps, a transition over the whole of two
# 100-frame colour clips, on one thread, written as raw video that is thrown
# away. The output's pixel format decides which colour conversions MLT adds
# around each transition (frei0r works on RGBA, luma on YUV 4:2:2), so every
# case runs for three of them. The cases take turns for ROUNDS rounds
# (default 5); a cost per frame is the median run less the median run
# without a transition in the same format, over 100 frames. reveal_copy holds
# the progress at 0, where the module only copies the outgoing frame: what
# MLT spends around any frei0r transition.
#
#   bench/melt_vs_luma.sh [BUILD_DIR]      (default build/native)
set -euo pipefail

build=${1:-build/native}
module_dir=$(cd "$build/bin/frei0r" && pwd)
rounds=${ROUNDS:-5}
frames=100
last=$((frames - 1))
formats=(rgba yuv420p yuyv422)
cases=(none luma reveal_copy reveal_hard reveal_soft)

transition_of() {
    local common=(in=0 out=$last a_track=0 b_track=1)
    case $1 in
    none) ;;
    luma) printf '%s\n' -transition luma "${common[@]}" ;;
    reveal_copy) printf '%s\n' -transition frei0r.reveal "${common[@]}" position=0 ;;
    reveal_hard) printf '%s\n' -transition frei0r.reveal "${common[@]}" 'position=0=0;-1=1' ;;
    reveal_soft) printf '%s\n' -transition frei0r.reveal "${common[@]}" 'position=0=0;-1=1' 'soft edge=0.05' ;;
    esac
}

# Microseconds for one melt run of a case in a pixel format.
run_case() {
    local transition start end
    mapfile -t transition < <(transition_of "$1")
    start=$(date +%s%N)
    FREI0R_PATH=$module_dir melt -silent -profile atsc_1080p_25 \
        color:red out=$last -track color:blue out=$last "${transition[@]}" \
        -consumer avformat:/dev/null f=rawvideo vcodec=rawvideo pix_fmt="$2" an=1 \
        real_time=0 terminate_on_pause=1 </dev/null >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

declare -A times
for ((round = 0; round < rounds; ++round)); do
    for format in "${formats[@]}"; do
        for name in "${cases[@]}"; do
            times[$format/$name]+="$(run_case "$name" "$format") "
        done
    done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-9s %-12s %11s %10s\n' output case "median run" "per frame"
for format in "${formats[@]}"; do
    base=$(median "${times[$format/none]}")
    for name in "${cases[@]}"; do
        awk -v format="$format" -v name="$name" -v m="$(median "${times[$format/$name]}")" -v base="$base" \
            -v frames=$frames 'BEGIN { printf "%-9s %-12s %8.0f ms %7.2f ms\n", format, name, m / 1000, (m - base) / 1000 / frames }'
    done
done
