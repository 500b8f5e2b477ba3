#!/usr/bin/env bash
# make_movies.sh -- writes the small movie fixtures of this folder, each named after what it tests.
# The files are committed; run this only to change or add one, then commit what changed.
# Needs the ffmpeg program with libx264 and libx265 (Debian ffmpeg).
set -euo pipefail
cd "$(dirname "$0")"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# A grey picture with a red block in its top-left corner, so that a turned or mirrored poster
# shows which way it went, and a moving bar, so that frames differ.
scene() {  # scene SIZE SECONDS RATE
    echo "color=c=gray:s=$1:d=$2:r=$3,drawbox=x=0:y=0:w=iw/4:h=ih/4:c=red:t=fill,drawbox=x=t*20:y=ih/2:w=8:h=ih/4:c=white:t=fill"
}
# turn_clockwise FILE HEIGHT: writes into the track header the display matrix that turns the picture
# 90 degrees clockwise for display, as a phone held upright records (this ffmpeg writes none).
turn_clockwise() {
    local at
    at=$(grep -obUaP 'tkhd' "$1" | head -1 | cut -d: -f1)
    printf '\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00%b\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00' \
        "$(printf '\\x%02x\\x%02x\\x00\\x00' $(( $2 >> 8 )) $(( $2 & 255 )))" |
        dd of="$1" bs=1 seek=$(( at + 44 )) conv=notrunc status=none
}
x264=(-c:v libx264 -preset veryfast -crf 30 -pix_fmt yuv420p)

# H.264 in MOV, stored landscape and shown turned 90 degrees clockwise (as a phone held upright).
ff -f lavfi -i "$(scene 160x96 2 10)" "${x264[@]}" rotated-90.mov
turn_clockwise rotated-90.mov 96
# A clip shorter than a second.
ff -f lavfi -i "$(scene 96x64 0.4 10)" "${x264[@]}" short.mp4
# A movie that starts black for 1.5 s (a fade-in): its poster is taken a second later.
ff -f lavfi -i "color=c=black:s=96x64:d=1.5:r=10" -f lavfi -i "$(scene 96x64 8.5 10)" \
   -filter_complex "[0][1]concat=n=2:v=1" "${x264[@]}" -g 100 black-start.mp4
# Black for 1.5 s of 4 s: a second after the first try is still black; half-way through is not.
ff -f lavfi -i "color=c=black:s=96x64:d=1.5:r=10" -f lavfi -i "$(scene 96x64 2.5 10)" \
   -filter_complex "[0][1]concat=n=2:v=1" "${x264[@]}" -g 100 black-start-4s.mp4
# Sound only, in MP4.
ff -f lavfi -i "sine=frequency=440:duration=1" -c:a aac -b:a 32k audio-only.mp4
# H.264 with Vorbis sound in Matroska: remuxed, its sound converted to AAC.
ff -f lavfi -i "$(scene 128x72 2 10)" -f lavfi -i "sine=frequency=440:duration=2" \
   "${x264[@]}" -c:a libvorbis -q:a 0 h264-vorbis.mkv
# HEVC with AAC sound, turned 90 degrees: needs a browser copy; the sound is copied.
ff -f lavfi -i "$(scene 160x90 2 10)" -f lavfi -i "sine=frequency=440:duration=2" \
   -c:v libx265 -preset ultrafast -crf 32 -pix_fmt yuv420p -x265-params log-level=none \
   -c:a aac -b:a 32k -tag:v hvc1 hevc-aac.mov
turn_clockwise hevc-aac.mov 90
# An MP4 cut off just after its index: the header is whole, the pictures are missing.
ff -f lavfi -i "$(scene 96x64 2 10)" "${x264[@]}" -movflags +faststart "${TMPDIR:-/tmp}/whole.mp4"
mdat=$(grep -obUaP 'mdat' "${TMPDIR:-/tmp}/whole.mp4" | head -1 | cut -d: -f1)
head -c $(( mdat + 40 )) "${TMPDIR:-/tmp}/whole.mp4" >truncated.mp4
rm -f "${TMPDIR:-/tmp}/whole.mp4"
