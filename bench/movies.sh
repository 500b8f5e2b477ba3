#!/usr/bin/env bash
# movies.sh -- poster frames and browser copies of 4K movies, beside the ffmpeg program.
#   bench/movies.sh [BUILD_DIR] [RUNS]
# Makes a 10 s 4K H.264 clip and a 10 s 4K HEVC clip (30 fps, AAC sound, a keyframe every second
# as phone cameras write them; LONG_GOP=1 leaves the encoders' 8 s default) in a temporary folder,
# then prints for each: the poster frame's wall time (median of RUNS) and peak memory, in-process
# (movie_bench, and its own figure for the poster apart from starting the process) and by
# `ffmpeg -ss 1 -i X -frames:v 1`; and for HEVC the 1080p browser copy's
# CPU seconds per second of video and peak memory. Needs ffmpeg with libx264 and libx265 and
# GNU time (/usr/bin/time).
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
TOOL=$BUILD/tests/movies/movie_bench
[ -x "$TOOL" ] || { echo "build movie_bench first: ninja -C $BUILD movie_bench" >&2; exit 1; }
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

src="testsrc2=s=3840x2160:r=30:d=10"
gop=(-g 30)
[ "${LONG_GOP:-0}" = 1 ] && gop=()
snd="sine=frequency=440:duration=10"
ffmpeg -hide_banner -loglevel error -f lavfi -i "$src" -f lavfi -i "$snd" -c:v libx264 -preset veryfast \
    "${gop[@]}" -crf 23 -pix_fmt yuv420p -c:a aac "$T/h264.mp4"
ffmpeg -hide_banner -loglevel error -f lavfi -i "$src" -f lavfi -i "$snd" -c:v libx265 -preset ultrafast \
    "${gop[@]}" -crf 26 -pix_fmt yuv420p -x265-params log-level=none -tag:v hvc1 -c:a aac "$T/hevc.mov"

# measure COMMAND...: "<median wall ms> <peak MB> <CPU s>" over RUNS runs.
measure() {
    local walls=() peak=0 cpu=0
    for _ in $(seq "$RUNS"); do
        /usr/bin/time -f '%e %M %U %S' -o "$T/time" "$@" >/dev/null 2>&1
        read -r wall kb user sys <"$T/time"
        walls+=("$(echo "$wall * 1000" | bc)")
        [ "$kb" -gt "$peak" ] && peak=$kb
        cpu=$(echo "$user + $sys" | bc)
    done
    median=$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p")
    printf '%.0f ms %d MB %.2f CPU-s\n' "$median" $(( peak / 1024 )) "$cpu"
}

for clip in h264.mp4 hevc.mov; do
    echo "poster 4K ${clip%.*}, in-process:    $(measure "$TOOL" poster "$T/$clip" 160)"
    echo "  the same, $("$TOOL" poster "$T/$clip" 160 2>&1 >/dev/null)"
    echo "poster 4K ${clip%.*}, ffmpeg program: $(measure ffmpeg -y -ss 1 -i "$T/$clip" -frames:v 1 -s 160x90 "$T/p.jpg")"
done

RUNS=1
line=$(measure "$TOOL" copy "$T/hevc.mov" "$T/copy.mp4")
cpu=$(echo "$line" | awk '{print $5}')
echo "browser copy 4K HEVC -> 1080p H.264: $line, $(echo "scale=2; $cpu / 10" | bc) CPU-s per video second"
line=$(measure ffmpeg -y -i "$T/hevc.mov" -vf scale=1920:-2 -c:v libx264 -preset veryfast -crf 23 -c:a copy \
    -movflags +faststart "$T/peer.mp4")
cpu=$(echo "$line" | awk '{print $5}')
echo "same copy, ffmpeg program:            $line, $(echo "scale=2; $cpu / 10" | bc) CPU-s per video second"
