#!/usr/bin/env bash
# make_movie_file.sh -- writes the seeds of the movie_file target (movie_file/): tiny movies of each
# container and codec the album meets, a few KB each. The files are committed; run this only to
# change or add one. Needs the ffmpeg program with libx264, libx265, libvpx and libopus.
set -euo pipefail
cd "$(dirname "$0")/movie_file"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
src="testsrc=s=64x48:d=0.3:r=10"
x264=(-c:v libx264 -preset ultrafast -pix_fmt yuv420p)
ff -f lavfi -i "$src" "${x264[@]}" -bitexact h264.mp4
ff -f lavfi -i "testsrc=s=64x64:d=0.3:r=10" -f lavfi -i "sine=d=0.3" -c:v libx265 -preset ultrafast \
   -x265-params log-level=none -pix_fmt yuv420p -c:a aac -b:a 16k -tag:v hvc1 -bitexact hevc-aac.mov
ff -f lavfi -i "$src" -f lavfi -i "sine=d=0.3" "${x264[@]}" -x264-params bframes=2:ref=3 -c:a libopus -b:a 8k \
   -bitexact h264-opus.mkv
ff -f lavfi -i "$src" -c:v libvpx-vp9 -b:v 20k -bitexact vp9.webm
ff -f lavfi -i "$src" "${x264[@]}" -movflags frag_keyframe+empty_moov -bitexact fragmented.mp4
# Uncompressed sound, which FFmpeg indexes by chunk rather than by sample.
ff -f lavfi -i "sine=d=0.2:sample_rate=8000" -c:a pcm_s16le -bitexact pcm.mov
ff -f lavfi -i "$src" "${x264[@]}" -bitexact h264.ts
ff -f lavfi -i "testsrc=s=32x32:d=0.3:r=10" -c:v mjpeg -q:v 20 -bitexact mjpeg.avi
ls -l
