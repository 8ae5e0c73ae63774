#!/usr/bin/env bash
# zebhost join against ffmpeg's own xfade, side by side in one run: two
# 10-second 1920 x 1080 clips at 25 fps with sound (H.264 and AAC), a
# 1-second transition at the end of the first, written as H.264 and AAC
# with the same encoder settings (the shared H.264 arguments, AAC at 192k).
# The two take turns for ROUNDS rounds (default 3); the figures are the
# medians of wall and CPU time (user + system, children included).
#
#   bench/join_vs_xfade.sh [BUILD_DIR]      (default build/native)
set -euo pipefail

build=${1:-build/native}
zebhost=$(cd "$build/bin" && pwd)/zebhost
rounds=${ROUNDS:-3}
mapfile -t shared <"$(dirname "$0")/../tools/zebhost/video/h264_output.args"
# A complex filter graph takes no -vf: the shared arguments' filter joins
# the end of the graph instead.
h264=()
h264_filter=null
for ((i = 0; i < ${#shared[@]}; ++i)); do
    if [[ ${shared[i]} == -vf ]]; then
        h264_filter=${shared[i + 1]}
        i=$((i + 1))
    else
        h264+=("${shared[i]}")
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_clip() {  # name source frequency
    ffmpeg -nostdin -v error -y -f lavfi -i "$2=size=1920x1080:rate=25:duration=10" \
        -f lavfi -i "sine=frequency=$3:duration=10" -c:v libx264 -preset veryfast -pix_fmt yuv420p \
        -c:a aac -b:a 192k "$work/$1"
}
make_clip a.mp4 testsrc2 440
make_clip b.mp4 smptehdbars 660

run_join() {
    "$zebhost" join "$work/a.mp4" "$work/b.mp4" --duration 1 --out "$work/join.mp4" >/dev/null
}
run_xfade() {
    ffmpeg -nostdin -v error -y -i "$work/a.mp4" -i "$work/b.mp4" -filter_complex \
        "[0:v][1:v]xfade=transition=circleopen:duration=1:offset=9,$h264_filter[v];[0:a][1:a]acrossfade=d=1[a]" \
        -map '[v]' -map '[a]' "${h264[@]}" -c:a aac -b:a 192k -movflags +faststart \
        -f mp4 "$work/xfade.mp4"
}

# One timed run appended to FILE as "wall cpu" in seconds.
timed() {  # file command
    local file=$1
    shift
    local TIMEFORMAT='%R %U %S'
    { time "$@" 2>/dev/null; } 2>"$work/time"
    awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$work/time" >>"$file"
}

median() {  # file column
    awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

: >"$work/join.times"
: >"$work/xfade.times"
for ((round = 1; round <= rounds; ++round)); do
    timed "$work/join.times" run_join
    timed "$work/xfade.times" run_xfade
done

join_wall=$(median "$work/join.times" 1)
join_cpu=$(median "$work/join.times" 2)
xfade_wall=$(median "$work/xfade.times" 1)
xfade_cpu=$(median "$work/xfade.times" 2)
printf '%-14s %8s %8s\n' "" "wall s" "CPU s"
printf '%-14s %8s %8s\n' "zebhost join" "$join_wall" "$join_cpu"
printf '%-14s %8s %8s\n' "ffmpeg xfade" "$xfade_wall" "$xfade_cpu"
awk -v jw="$join_wall" -v jc="$join_cpu" -v xw="$xfade_wall" -v xc="$xfade_cpu" \
    'BEGIN { printf "join / xfade: %.2fx wall, %.2fx CPU\n", jw / xw, jc / xc }'
