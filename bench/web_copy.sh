#!/usr/bin/env bash
# web_copy.sh [PHOTO] [REPS] -- a 24 MP JPEG's thumbnail (160) and web copy (2048, q85) from one
# decode, beside libjpeg-turbo's own DCT-scaled decode of the same photo to at least 2048 pixels
# (djpeg -scale, the faster of 1/2 and 3/8, written to /dev/null) and GraphicsMagick making the
# same two pictures from one decode (its JPEG size hint, then both resizes). Each round runs every
# variant once, in turn, so all share the machine's state; CPU time (user + system) is reported as
# the median over the rounds, with the ratios the album is held to (at most 1.3 x djpeg, at least
# 3 x faster than gm).
# PHOTO defaults to a 6000x4000 photo made from the first photo of the shared photo set
# (make-dataset.sh, DATASET=dir of it) scaled up, sensor noise kept.
# Needs djpeg (libjpeg-turbo-progs), gm (graphicsmagick), GNU time, ImageMagick for the photo.
# Env: BENCH (default build/tests/imaging/web_copy_bench), WORK (kept when set).
set -euo pipefail
REPO=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
BENCH=${BENCH:-$REPO/build/tests/imaging/web_copy_bench}
REPS=${2:-9}
[ -x "$BENCH" ] || { echo "no $BENCH (ninja -C build web_copy_bench)" >&2; exit 1; }
for tool in djpeg gm /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install libjpeg-turbo-progs graphicsmagick time)" >&2; exit 1; }
done
if [ -n "${WORK:-}" ]; then mkdir -p "$WORK"; else
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-web.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
fi
CORES=$(nproc)
export LC_ALL=C OMP_NUM_THREADS=1
PHOTO=${1:-}
if [ -z "$PHOTO" ]; then
    DATASET=${DATASET:?give a photo, or DATASET=folder made by make-dataset.sh}
    PHOTO=$WORK/p24.jpg
    convert "$DATASET/IMG_0001.jpg" -resize 6000x4000! -attenuate 0.4 +noise Gaussian -quality 92 \
        -sampling-factor 2x2 "$PHOTO"
fi
read -r W H < <(identify -format '%w %h\n' "$PHOTO" | head -1)
echo "photo: ${W}x${H}, $(( $(stat -c %s "$PHOTO") / 1024 )) KB; $REPS rounds; $CORES cores"

cpu() { # N command... -> CPU milliseconds of one run, the mean of N runs timed together
    local n=$1; shift
    /usr/bin/time -f '%U %S' -o "$WORK/t" bash -c 'for i in $(seq "$0"); do "$@" >/dev/null 2>&1; done' "$n" "$@"
    awk -v n="$n" '{ printf "%.1f\n", ($1 + $2) * 1000 / n }' "$WORK/t"; }
# Ours: the median of five in one process, as an album's worker makes photo after photo.
ours() { "$BENCH" "$1" 5 "$WORK" "$PHOTO" | sed -E 's/.*: ([0-9.]+) ms CPU.*/\1/'; }

: >"$WORK/rows"
for round in $(seq "$REPS"); do
    {
        echo "ours-web $(ours web)"
        echo "ours-all $(ours all)"
        echo "ours-thumb $(ours thumb)"
        echo "djpeg-1/2 $(cpu 5 djpeg -scale 1/2 -outfile /dev/null "$PHOTO")"
        echo "djpeg-3/8 $(cpu 5 djpeg -scale 3/8 -outfile /dev/null "$PHOTO")"
        echo "gm $(cpu 1 gm convert -size 2048x2048 "$PHOTO" -auto-orient -strip -resize 2048x2048 -quality 85 \
            -write "$WORK/gm-web.jpg" -resize 160x160 -quality 90 "$WORK/gm-thumb.jpg")"
    } >>"$WORK/rows"
done
# Process start-up is in djpeg's and gm's figures, not in ours: ours are timed in-process, so the
# ratio to djpeg is the stricter one. The pictures of the last round stay in WORK.
"$BENCH" web 1 "$WORK" "$PHOTO" | sed 's/^/ours, last round: /'
median() { grep "^$1 " "$WORK/rows" | cut -d' ' -f2 | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
printf '%-12s %8s\n' variant "CPU ms"
for v in ours-thumb ours-web ours-all djpeg-1/2 djpeg-3/8 gm; do printf '%-12s %8.1f\n' "$v" "$(median "$v")"; done
awk -v web="$(median ours-web)" -v all="$(median ours-all)" -v d2="$(median djpeg-1/2)" -v d3="$(median djpeg-3/8)" \
    -v gm="$(median gm)" 'BEGIN { d = d2 < d3 ? d2 : d3
    printf "thumbnail + web copy: %.2f x djpeg (at most 1.3); gm takes %.1f x ours (at least 3)\n", web / d, gm / web
    printf "with the sharp thumbnail too: %.2f x djpeg\n", all / d }'
