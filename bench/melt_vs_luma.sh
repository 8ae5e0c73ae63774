#!/usr/bin/env bash
# The transition against MLT's own luma transition in melt, side by side in
# one run: 1920 x 1080, 25 fps, a transition over the whole of two colour
# clips of FRAMES frames (default 500), written as raw video that is thrown
# away. The output's pixel format decides which colour conversions MLT adds
# around each transition: the native service "reveal" and luma work on MLT's yuv422 (and reveal on
# rgba when the consumer asks for it), the frei0r module on RGBA only; so
# every case runs for three of them. Everything runs on one thread unless
# the case says threads=4 (the service's bands on MLT's slice pool).
#
# The cases take turns for ROUNDS rounds (default 5), in an order that
# rotates from round to round. A cost per frame is
# the least run less the least run without a transition in the same
# format, over the frames: other work on a shared machine only ever adds to
# a run, and melt's start-up (about 0.4 s a run) cancels out. Both in
# processor time (user and system, the figure for one thread) and in wall
# time (the figure for threads=4); "× luma" is that cost over luma's in the
# same format. The service comes from the build, through a module folder of
# its own beside the system's MLT modules, and the frei0r module through
# FREI0R_PATH.
#
#   bench/melt_vs_luma.sh [BUILD_DIR]      (default build/native)
#   FORMATS=yuv420p CASES="reveal_hard reveal_soft" bench/melt_vs_luma.sh
set -euo pipefail

build=$(cd "${1:-build/native}" && pwd)
rounds=${ROUNDS:-5}
frames=${FRAMES:-500}
last=$((frames - 1))
read -r -a formats <<<"${FORMATS:-yuv420p yuyv422 rgba}"
read -r -a cases <<<"none luma ${CASES:-reveal_hard reveal_soft reveal_hard_threads4 reveal_soft_threads4 frei0r_hard frei0r_soft}"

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

# Microseconds of one melt run of a case in a pixel format: the wall time,
# and the processor time of melt (user and system), which other work on a
# shared machine disturbs less.
run_case() {
    local transition timing
    mapfile -t transition < <(transition_of "$1")
    timing=$( { TIMEFORMAT='%3R %3U %3S'; time MLT_REPOSITORY=$tree/modules MLT_DATA=$tree/data \
        FREI0R_PATH=$build/bin/frei0r melt -silent -profile atsc_1080p_25 \
        color:red out=$last -track color:blue out=$last "${transition[@]}" \
        -consumer avformat:/dev/null f=rawvideo vcodec=rawvideo pix_fmt="$2" an=1 \
        real_time=0 terminate_on_pause=1 </dev/null >/dev/null 2>&1; } 2>&1)
    awk '{ printf "%d %d\n", $1 * 1e6, ($2 + $3) * 1e6 }' <<<"$timing"
}

declare -A wall cpu
for ((round = 0; round < rounds; ++round)); do
    for format in "${formats[@]}"; do
        # The cases take turns in a rotating order, so that no case always
        # follows the same one.
        for ((turn = 0; turn < ${#cases[@]}; ++turn)); do
            name=${cases[(turn + round) % ${#cases[@]}]}
            read -r w c < <(run_case "$name" "$format")
            wall[$format/$name]+="$w "
            cpu[$format/$name]+="$c "
        done
    done
done

least() { tr ' ' '\n' <<<"$1" | grep . | sort -n | head -n 1; }

# Per frame: the least less the least without a transition, over the
# frames; "× luma" sets that against luma's in the same format.
printf '%-9s %-21s %12s %8s %12s %8s\n' output case "CPU/frame" "× luma" "wall/frame" "× luma"
for format in "${formats[@]}"; do
    for name in "${cases[@]}"; do
        [[ $name == none ]] && continue
        awk -v format="$format" -v name="$name" -v frames=$frames \
            -v c="$(least "${cpu[$format/$name]}")" -v cb="$(least "${cpu[$format/none]}")" \
            -v cl="$(least "${cpu[$format/luma]}")" \
            -v w="$(least "${wall[$format/$name]}")" -v wb="$(least "${wall[$format/none]}")" \
            -v wl="$(least "${wall[$format/luma]}")" 'BEGIN {
                c1 = (c - cb) / 1000 / frames; cl1 = (cl - cb) / 1000 / frames
                w1 = (w - wb) / 1000 / frames; wl1 = (wl - wb) / 1000 / frames
                printf "%-9s %-21s %9.2f ms %8.2f %9.2f ms %8.2f\n", format, name, c1, c1 / cl1, w1, w1 / wl1 }'
    done
done
