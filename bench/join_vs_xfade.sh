#!/usr/bin/env bash
# zebhost join against ffmpeg's own xfade + acrossfade chain, side by side
# in one run, on three jobs, each written as H.264 and AAC with the same
# encoder settings (the shared H.264 arguments, AAC at 192k). The clips are
# as a camera makes them: x264 veryfast (IDR frames 10 s apart), AAC at
# 48 kHz.
#   two     two 1920 x 1080 clips of LONG_SECONDS (default 600) at 25 fps
#           with sound, made with the same settings: the smart join (it
#           copies all but the span around the transition);
#   five    five clips of SHORT_SECONDS (default 120) each, likewise;
#   full    the first job with --smart off: every frame encoded again.
# A 1-second transition at the end of each clip but the last. BENCH_JOBS="five"
# runs only the jobs named. The two take
# turns for ROUNDS rounds (default 1); the figures are the medians of wall
# and CPU time (user + system, children included) and the peak resident
# memory of the largest process (GNU time's %M).
#
#   bench/join_vs_xfade.sh [BUILD_DIR]      (default build/native)
set -euo pipefail

build=${1:-build/native}
zebhost=$(cd "$build/bin" && pwd)/zebhost
rounds=${ROUNDS:-1}
long=${LONG_SECONDS:-600}
short=${SHORT_SECONDS:-120}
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

make_clip() {  # name source frequency seconds
    ffmpeg -nostdin -v error -y -f lavfi -i "$2=size=1920x1080:rate=25:duration=$4" \
        -f lavfi -i "sine=frequency=$3:duration=$4:sample_rate=48000" -c:v libx264 -preset veryfast \
        -pix_fmt yuv420p -c:a aac -b:a 192k "$work/$1"
}
jobs=" ${BENCH_JOBS:-two five full} "
if [[ $jobs == *" two "* || $jobs == *" full "* ]]; then
    make_clip a.mp4 testsrc2 440 "$long"
    make_clip b.mp4 smptehdbars 660 "$long"
fi
sources=(testsrc2 smptehdbars rgbtestsrc testsrc yuvtestsrc)
if [[ $jobs == *" five "* ]]; then
    for ((k = 0; k < 5; ++k)); do
        make_clip "s$k.mp4" "${sources[k]}" $((440 + 110 * k)) "$short"
    done
fi

# ffmpeg's arguments, into xfade, for the chain of clips of `seconds` each:
# each xfade's offset is where the previous output's last second begins.
xfade_arguments() {  # seconds out clips...
    local seconds=$1 out=$2
    shift 2
    local inputs=() graph="" video="[0:v]" audio="[0:a]" count=$#
    for clip in "$@"; do inputs+=(-i "$clip"); done
    for ((k = 1; k < count; ++k)); do
        local offset=$((k * (seconds - 1)))
        graph+="$video[$k:v]xfade=transition=circleopen:duration=1:offset=$offset[v$k];"
        graph+="$audio[$k:a]acrossfade=d=1[a$k];"
        video="[v$k]"
        audio="[a$k]"
    done
    graph+="${video}$h264_filter[v]"
    xfade=(-nostdin -v error -y "${inputs[@]}" -filter_complex "$graph" -map '[v]' -map "$audio"
        "${h264[@]}" -c:a aac -b:a 192k -movflags +faststart -f mp4 "$out")
}

# One timed run appended to FILE as "wall cpu peak-kB".
timed() {  # file command
    local file=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>&1
    awk '{ printf "%.2f %.2f %d\n", $1, $2 + $3, $4 }' "$work/time" >>"$file"
}

median() {  # file column
    awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

xfade=()
five=("$work"/s0.mp4 "$work"/s1.mp4 "$work"/s2.mp4 "$work"/s3.mp4 "$work"/s4.mp4)
for job in two five full; do : >"$work/$job.join" && : >"$work/$job.xfade"; done
for ((round = 1; round <= rounds; ++round)); do
    if [[ $jobs == *" two "* || $jobs == *" full "* ]]; then
        timed "$work/two.join" "$zebhost" join "$work/a.mp4" "$work/b.mp4" --out "$work/two.mp4"
        xfade_arguments "$long" "$work/two_xfade.mp4" "$work/a.mp4" "$work/b.mp4"
        timed "$work/two.xfade" ffmpeg "${xfade[@]}"
    fi
    if [[ $jobs == *" five "* ]]; then
        timed "$work/five.join" "$zebhost" join "${five[@]}" --out "$work/five.mp4"
        xfade_arguments "$short" "$work/five_xfade.mp4" "${five[@]}"
        timed "$work/five.xfade" ffmpeg "${xfade[@]}"
    fi
    if [[ $jobs == *" full "* ]]; then
        timed "$work/full.join" "$zebhost" join "$work/a.mp4" "$work/b.mp4" --smart off \
            --out "$work/full.mp4"
    fi
done
# The full encode's rival is the first job's xfade.
cp "$work/two.xfade" "$work/full.xfade"

printf '| job | zebhost wall s | CPU s | peak MB | xfade wall s | CPU s | peak MB | wall ratio | CPU ratio |\n'
printf '|---|---:|---:|---:|---:|---:|---:|---:|---:|\n'
for job in $jobs; do
    jw=$(median "$work/$job.join" 1) jc=$(median "$work/$job.join" 2) jm=$(median "$work/$job.join" 3)
    xw=$(median "$work/$job.xfade" 1) xc=$(median "$work/$job.xfade" 2) xm=$(median "$work/$job.xfade" 3)
    awk -v j="$job" -v jw="$jw" -v jc="$jc" -v jm="$jm" -v xw="$xw" -v xc="$xc" -v xm="$xm" 'BEGIN {
        printf "| %s | %.1f | %.1f | %.0f | %.1f | %.1f | %.0f | %.1fx faster | %.1fx less |\n",
            j, jw, jc, jm / 1024, xw, xc, xm / 1024, xw / jw, xc / jc }'
done
