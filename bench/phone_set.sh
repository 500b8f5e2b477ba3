#!/usr/bin/env bash
# phone_set.sh [HEIC] -- a whole album run over a phone-like folder, beside peer commands.
# The folder: HEIC 12 MP photos (default 40; half with a 320-pixel embedded thumbnail, as phones
# write them), 4 PNG screenshots, and 6 movies of 4K, 10 s, 30 fps with a keyframe every second
# (3 HEVC .MOV, 3 H.264 .MP4). Prints, for `quillaby-cli album` (a full run on every core, browser
# copies off), `album --update` right after it, and `--movie-copies --update album` (the 3 HEVC
# copies): wall time, CPU time, peak RSS and the counts reported. Then the peers on the same
# files, one process per file, 2 at a time: vipsthumbnail per photo and the ffmpeg program per
# poster. Needs heif-enc (libheif-examples), ffmpeg, ImageMagick, libvips-tools and GNU time.
# Env: QUILLABY_CLI (default build/app/quillaby-cli), WORK (kept when set).
set -euo pipefail
HEIC=${1:-40}
REPO=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
CLI=${QUILLABY_CLI:-$REPO/build/app/quillaby-cli}
[ -x "$CLI" ] || { echo "no CLI at $CLI (build it, or set QUILLABY_CLI)" >&2; exit 1; }
if [ -n "${WORK:-}" ]; then mkdir -p "$WORK"; else
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-phone.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
fi
export LC_ALL=C
SRC=$WORK/src
mkdir -p "$SRC"

# Two distinct photos and two clips of each codec; the folder holds hard links to them.
. "$REPO/bench/heic_photos.sh"
make_heic_photos "$SRC"
for v in 0 1; do
    [ -f "$SRC/h264-$v.mp4" ] && continue
    pattern=$([ $v = 0 ] && echo testsrc2 || echo testsrc)
    video="$pattern=s=3840x2160:r=30:d=10"
    ffmpeg -hide_banner -loglevel error -f lavfi -i "$video" -f lavfi -i "sine=frequency=440:duration=10" \
        -c:v libx264 -preset veryfast -g 30 -crf 23 -pix_fmt yuv420p -c:a aac "$SRC/h264-$v.mp4"
    ffmpeg -hide_banner -loglevel error -f lavfi -i "$video" -f lavfi -i "sine=frequency=440:duration=10" \
        -c:v libx265 -preset ultrafast -g 30 -crf 26 -pix_fmt yuv420p -x265-params log-level=none \
        -tag:v hvc1 -c:a aac "$SRC/hevc-$v.mov"
done
[ -f "$SRC/shot.png" ] || convert -size 1170x2532 gradient:white-skyblue -pointsize 60 \
    -annotate +80+300 'Settings' "$SRC/shot.png"

PHONE=$WORK/Phone/DCIM
rm -rf "$WORK/Phone"
mkdir -p "$PHONE"
for i in $(seq 1 "$HEIC"); do
    kind=$([ $((i % 2)) = 0 ] && echo with || echo without)
    ln "$SRC/$kind-$((i / 2 % 2)).heic" "$PHONE/$(printf 'IMG_%04d.HEIC' "$i")"
done
for i in 1 2 3 4; do ln "$SRC/shot.png" "$PHONE/Screenshot_000$i.PNG"; done
for i in 1 2 3; do
    ln "$SRC/hevc-$((i % 2)).mov" "$PHONE/$(printf 'MOV_%04d.MOV' "$i")"
    ln "$SRC/h264-$((i % 2)).mp4" "$PHONE/$(printf 'VID_%04d.MP4' "$i")"
done
echo "folder: $HEIC HEIC of 4032x3024, 4 PNG of 1170x2532, 3 HEVC + 3 H.264 4K movies of 10 s; $(nproc) cores"

run() { local label=$1; shift
    /usr/bin/time -f '%e %U %S %M' -o "$WORK/time" "$CLI" "$@" >"$WORK/out" 2>&1 || true
    read -r wall user sys kb <"$WORK/time"
    printf '%-34s %6.2f s wall, %6.2f s CPU, peak %4d MB | %s\n' "$label" "$wall" \
        "$(echo "$user + $sys" | bc)" $((kb / 1024)) "$(grep -E 'made|kept' "$WORK/out" | head -1)"; }
run "album (full run)" album "$PHONE"
run "album --update (nothing changed)" --update album "$PHONE"
run "--movie-copies --update album" --movie-copies --update album "$PHONE"
run "album --update after the copies" --movie-copies --update album "$PHONE"

peer() { local label=$1; shift
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%U %S %M' -o "$WORK/time" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    read -r user sys kb <"$WORK/time"
    printf '%-34s %6.2f s wall, %6.2f s CPU\n' "$label" "$(echo "($end - $start) / 1000000000" | bc -l)" \
        "$(echo "$user + $sys" | bc)"; }
mkdir -p "$WORK/peer"
peer "vipsthumbnail per photo, 2 at once" bash -c \
    "ls '$PHONE'/*.HEIC '$PHONE'/*.PNG | xargs -P 2 -I{} sh -c 'vipsthumbnail \"{}\" --size 160 -o \"$WORK/peer/\$(basename \"{}\").jpg[Q=90,strip]\"'"
peer "ffmpeg poster per movie, 2 at once" bash -c \
    "ls '$PHONE'/*.MOV '$PHONE'/*.MP4 | xargs -P 2 -I{} sh -c 'ffmpeg -loglevel error -y -ss 1 -i \"{}\" -frames:v 1 -vf scale=160:-2 \"$WORK/peer/\$(basename \"{}\").jpg\"'"
