#!/usr/bin/env bash
# make_photos.sh -- writes the phone-photo fixtures of this folder (HEIC, AVIF, PNG, WebP), each
# named after what it shows. The files are committed; run this only to change or add one, then
# commit what changed. Needs a C compiler, libheif-dev (its encoders: x265, aom), ImageMagick
# (convert) and libvips-tools (vips).
set -euo pipefail
cd "$(dirname "$0")"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

cc -O1 -o "$T/maker" heif_fixture_maker.c $(pkg-config --cflags --libs libheif)
make() { "$T/maker" "$@"; }
cut_at() { head -c "$2" "$1" >"$3"; }

# Quadrants red, green / blue, yellow, 640 x 480, stored upright unless said otherwise.
make heic-with-thumbnail.heic 640 480 heic 320 1
make heic-without-thumbnail.heic 640 480 heic 0 1
# Stored as above but marked to be turned 90 degrees clockwise (irot): shows 480 x 640, red top
# right. The thumbnail is left out so that the turn is the decoder's.
make heic-rotated-90.heic 640 480 heic 0 6
# Mirrored left to right (imir) with an embedded thumbnail that is mirrored too.
make heic-mirrored-with-thumbnail.heic 640 480 heic 320 2
# Cut at 60 %: the header is whole, the picture data ends early. The one with a thumbnail keeps
# its thumbnail's data whole.
cut_at heic-without-thumbnail.heic $(( $(stat -c %s heic-without-thumbnail.heic) * 6 / 10 )) heic-truncated.heic
cut_at heic-with-thumbnail.heic $(( $(stat -c %s heic-with-thumbnail.heic) - 200 )) heic-truncated-with-thumbnail.heic
# AV1 with transparency in the bottom half (blue, yellow): shown on white.
make avif-alpha.avif 320 240 avif 0 1 alpha
# Coded at 8192 x 8192 (a 1 KB file: one flat colour per quadrant), its ispe box saying 64 x 64:
# the size a decoder is told is not the size it makes. (Minutes of encoding on a small machine.)
make "$T/avif-8192.avif" 8192 8192 avif 0 1
ispe=$(grep -obUaP 'ispe' "$T/avif-8192.avif" | head -1 | cut -d: -f1)
cp "$T/avif-8192.avif" avif-coded-8192-states-64.avif
printf '\x00\x00\x00\x40\x00\x00\x00\x40' |
    dd of=avif-coded-8192-states-64.avif bs=1 seek=$(( ispe + 8 )) conv=notrunc status=none

# PNG: 16 bits per sample of one colour (0xC350, 0x2710, 0x7530: 195, 39, 117 at 8 bits), and a
# palette picture whose top half is transparent.
convert -size 64x48 xc:'#C35027107530' -depth 16 PNG48:png-16-bit.png
convert -size 64x48 xc:'#3080c0' -alpha set \( -size 64x24 xc:none \) -geometry +0+0 -compose Copy \
    -composite PNG8:png-palette-transparent.png
# WebP (lossy) of the quadrants through libvips' encoder.
convert -size 320x240 xc:'#dc1e1e' -fill '#1ec81e' -draw 'rectangle 160,0 319,119' \
    -fill '#1e1edc' -draw 'rectangle 0,120 159,239' -fill '#e6dc1e' -draw 'rectangle 160,120 319,239' "$T/q.png"
vips webpsave "$T/q.png" quadrants.webp --Q 80 --strip

ls -l *.heic *.avif *.png *.webp
