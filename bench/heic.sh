#!/usr/bin/env bash
# HEIC thumbnails and display copies against JPEGs of the same pixels and against peer commands.
# Makes COUNT (default 40) 12 MP HEIC photos in a temporary folder, half with a 320-pixel embedded
# thumbnail as phones write them and half without, and a JPEG (quality 92) of each one's pixels;
# then times, one photo after another on one thread:
#   - thumbnails (160 px) of the JPEGs, of the HEICs with and without embedded thumbnails;
#   - thumbnail plus display copy (2048 px, quality 85) from one decode, against the thumbnail alone;
#   - vipsthumbnail and ImageMagick's convert, one process per photo, on the same HEICs.
# Usage: bench/heic.sh [COUNT]    (BUILD_DIR defaults to build; WORK keeps the folder when set)
# Needs heif-enc (libheif-examples), ImageMagick and libvips-tools. Photos take a while to encode.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
COUNT=${1:-40}
[ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$BUILD_DIR" heic_bench >/dev/null
BENCH=$BUILD_DIR/tests/imaging/heic_bench
if [ -z "${WORK:-}" ]; then
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-heic.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
fi
mkdir -p "$WORK/src" "$WORK/out"

# Two different 12 MP photos with and without embedded thumbnails, and a JPEG of each one's pixels;
# the set cycles through them.
. bench/heic_photos.sh
make_heic_photos "$WORK/src"
for v in 0 1; do
    [ -f "$WORK/src/same-$v.jpg" ] || vips jpegsave "$WORK/src/p$v.png" "$WORK/src/same-$v.jpg" --Q 92 --strip
done
WITH=() WITHOUT=() JPEGS=()
for i in $(seq 0 $((COUNT / 2 - 1))); do
    v=$((i % 2))
    ln -sf "with-$v.heic" "$WORK/src/w$i.heic"; WITH+=("$WORK/src/w$i.heic")
    ln -sf "without-$v.heic" "$WORK/src/n$i.heic"; WITHOUT+=("$WORK/src/n$i.heic")
    ln -sf "same-$v.jpg" "$WORK/src/j$i.jpg"; JPEGS+=("$WORK/src/j$i.jpg")
done
echo "photos: ${#WITH[@]} + ${#WITHOUT[@]} HEIC of $(vipsheader "$WORK/src/p0.png"), sizes:" \
    "$(stat -c %s "$WORK/src/with-0.heic") / $(stat -c %s "$WORK/src/without-0.heic") / $(stat -c %s "$WORK/src/same-0.jpg") bytes"

ours() { local label=$1 mode=$2; shift 2; rm -rf "$WORK/out"; mkdir "$WORK/out"
    printf '%-34s ' "$label"; "$BENCH" "$mode" 160 "$WORK/out" "$@"
    printf '%-34s %s bytes written\n' "" "$(du -cb "$WORK/out"/*.jpg | tail -1 | cut -f1)"; }
ours "JPEG, thumbnail" thumb "${JPEGS[@]}"
ours "HEIC with embedded thumbnail" thumb "${WITH[@]}"
ours "HEIC without, thumbnail" thumb "${WITHOUT[@]}"
ours "HEIC without, thumbnail+display" both "${WITHOUT[@]}"

# One process per photo; the peak is the largest of any one of them.
peer() { local label=$1 tool=$2; shift 2; rm -rf "$WORK/out"; mkdir "$WORK/out"
    local start end n=0 peak=0 kb
    start=$(date +%s%N)
    for f in "$@"; do
        n=$((n + 1))
        if [ "$tool" = vips ]; then
            kb=$( { /usr/bin/time -f %M vipsthumbnail "$f" --size 160 -o "$WORK/out/$n.jpg[Q=90,strip]"; } 2>&1 | tail -1 )
        else
            kb=$( { /usr/bin/time -f %M convert "$f" -thumbnail 160x160 -quality 90 "$WORK/out/$n.jpg"; } 2>&1 | tail -1 )
        fi
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    end=$(date +%s%N)
    printf '%-34s %d photos, %.1f ms/photo wall, peak %d MB\n' "$label" "$n" \
        "$(echo "($end - $start) / 1000000 / $n" | bc -l)" $((peak / 1024)); }
peer "vipsthumbnail, HEIC with" vips "${WITH[@]}"
peer "vipsthumbnail, HEIC without" vips "${WITHOUT[@]}"
peer "convert -thumbnail, HEIC with" im "${WITH[@]}"
peer "convert -thumbnail, HEIC without" im "${WITHOUT[@]}"
