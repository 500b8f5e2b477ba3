#!/usr/bin/env bash
# live_photos.sh -- what a live photo costs an album run: a folder of one JPEG still and its 3 s
# HEVC motion (1920x1440, 30 fps, AAC sound, as a phone records it), made into an album by
# quillaby-cli; prints the run's wall time, CPU seconds and peak memory (the motion's H.264 copy is
# nearly all of it), the copy's size, and what a second `--update` run makes. Needs ffmpeg with
# libx265 and GNU time (/usr/bin/time).
#   bench/live_photos.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
CLI=$BUILD/app/quillaby-cli
[ -x "$CLI" ] || { echo "build quillaby-cli first: ninja -C $BUILD quillaby-cli" >&2; exit 1; }
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/Photos/Live"
ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=s=1920x1440:r=30:d=3" -f lavfi -i "sine=duration=3" \
    -c:v libx265 -preset ultrafast -crf 26 -pix_fmt yuv420p -x265-params log-level=none -tag:v hvc1 \
    -c:a aac "$T/Photos/Live/IMG_0500.MOV"
ffmpeg -hide_banner -loglevel error -i "$T/Photos/Live/IMG_0500.MOV" -frames:v 1 -q:v 3 "$T/Photos/Live/IMG_0500.JPG"

/usr/bin/time -f '%e %U %S %M' -o "$T/time" "$CLI" --quiet album "$T/Photos/Live" >/dev/null 2>&1
read -r wall user sys kb <"$T/time"
copy="$T/Photos/Live/index/web/IMG_0500.MOV.mp4"
printf 'first run: %s s wall, %.2f CPU-s, %d MB peak; motion copy %d KB\n' "$wall" "$(echo "$user + $sys" | bc)" \
    $(( kb / 1024 )) $(( $(stat -c %s "$copy") / 1024 ))
"$CLI" album --update "$T/Photos/Live" 2>/dev/null | tail -1 | sed 's/^/second --update: /'
