#!/usr/bin/env bash
# The transition against MLT's own luma transition in melt, side by side in
# one run: 1920 x 1080, 25 fps, a transition over the whole of two 100-frame
# colour clips, written as raw video that is thrown away. The output's pixel
# format decides which colour conversions MLT adds around each transition:
# the native service "reveal" and luma work on MLT's yuv422 (and reveal on
# rgba when the consumer asks for it), the frei0r module on RGBA only; so
# every case runs for three of them. Everything runs on one thread unless
# the case says threads=4 (the service's bands on MLT's slice pool).
#
# The cases take turns for ROUNDS rounds (default 5); a cost per frame is
# the median run less the median run without a transition in the same
# format, over 100 frames; "× luma" is that cost over luma's in the same
# format. The service comes from the build, through a module folder of its
# own beside the system's MLT modules, and the frei0r module through
# FREI0R_PATH.
#
#   bench/melt_vs_luma.sh [BUILD_DIR]      (default build/native)
set -euo pipefail

build=$(cd "${1:-build/native}" && pwd)
rounds=${ROUNDS:-5}
frames=100
last=$((frames - 1))
formats=(yuv420p yuyv422 rgba)
cases=(none luma reveal_hard reveal_soft reveal_hard_threads4 reveal_soft_threads4 frei0r_hard frei0r_soft)

system_modules=$(pkg-config --variable=moduledir mlt-framework-7)
system_data=$(pkg-config --variable=mltdatadir mlt-framework-7)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/modules" "$tree/data"
for entry in "$system_modules"/*; do
    [[ $(basename "$entry") == libmltreveal.so ]] || ln -s "$entry" "$tree/modules/"
done
ln -s "$build/bin/mlt/libmltreveal.so" "$tree/modules/"
for entry in "$system_data"/*; do
    [[ $(basename "$entry") == reveal ]] || ln -s "$entry" "$tree/data/"
done
ln -s "$build/bin/mlt-data/reveal" "$tree/data/reveal"

transition_of() {
    local common=(in=0 out=$last a_track=0 b_track=1)
    case $1 in
    none) ;;
    luma) printf '%s\n' -transition luma "${common[@]}" ;;
    reveal_hard) printf '%s\n' -transition reveal "${common[@]}" ;;
    reveal_soft) printf '%s\n' -transition reveal "${common[@]}" soft_edge=0.05 ;;
    reveal_hard_threads4) printf '%s\n' -transition reveal "${common[@]}" threads=4 ;;
    reveal_soft_threads4) printf '%s\n' -transition reveal "${common[@]}" soft_edge=0.05 threads=4 ;;
    frei0r_hard) printf '%s\n' -transition frei0r.reveal "${common[@]}" 'position=0=0;-1=1' ;;
    frei0r_soft) printf '%s\n' -transition frei0r.reveal "${common[@]}" 'position=0=0;-1=1' 'soft edge=0.05' ;;
    esac
}

# Microseconds for one melt run of a case in a pixel format.
run_case() {
    local transition start end
    mapfile -t transition < <(transition_of "$1")
    start=$(date +%s%N)
    MLT_REPOSITORY=$tree/modules MLT_DATA=$tree/data FREI0R_PATH=$build/bin/frei0r \
        melt -silent -profile atsc_1080p_25 \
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

printf '%-9s %-21s %11s %10s %8s\n' output case "median run" "per frame" "× luma"
for format in "${formats[@]}"; do
    base=$(median "${times[$format/none]}")
    luma=$(median "${times[$format/luma]}")
    for name in "${cases[@]}"; do
        awk -v format="$format" -v name="$name" -v m="$(median "${times[$format/$name]}")" -v base="$base" \
            -v luma="$luma" -v frames=$frames 'BEGIN {
                cost = (m - base) / 1000 / frames; luma_cost = (luma - base) / 1000 / frames
                ratio = name == "none" ? "" : sprintf("%.2f", cost / luma_cost)
                printf "%-9s %-21s %8.0f ms %7.2f ms %8s\n", format, name, m / 1000, cost, ratio }'
    done
done
