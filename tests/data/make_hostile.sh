#!/usr/bin/env bash
# make_hostile.sh -- writes the hostile picture fixtures of this folder, each named after what it
# breaks. The files are committed; run this only to change or add one, then commit what changed.
# Needs ImageMagick (convert) and libjpeg-turbo's tools (cjpeg, jpegtran): Debian imagemagick,
# libjpeg-turbo-progs.
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

# offset_of FILE HEXBYTES: the byte offset of the first occurrence, e.g. offset_of a.jpg '\xff\xc0'
offset_of() { grep -obUaP "$2" "$1" | head -1 | cut -d: -f1; }
# poke FILE OFFSET HEXBYTES: overwrites bytes in place
poke() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# cut_at FILE BYTES OUT
cut_at() { head -c "$2" "$1" >"$3"; }
size_of() { stat -c %s "$1"; }

# The picture everything starts from: smooth colour with detail, 640 x 480, the same on every run.
convert -size 640x480 gradient:'#d04020-#2060c0' \( -size 640x480 pattern:checkerboard -blur 0x1 \) \
    -compose softlight -composite -depth 8 "$T/source.ppm"

# A whole baseline photo, and the same cut at half its length: the bottom half is missing.
cjpeg -quality 85 -outfile whole.jpg "$T/source.ppm"
cut_at whole.jpg $(( $(size_of whole.jpg) / 2 )) truncated-at-half.jpg

# Restart markers every MCU row, and three stretches of entropy-coded data overwritten: the
# decoder loses its way in those intervals and finds it again at the next marker.
cjpeg -quality 85 -restart 1 -outfile restart-corrupt.jpg "$T/source.ppm"
for fraction in 40 55 70; do
    poke restart-corrupt.jpg $(( $(size_of restart-corrupt.jpg) * fraction / 100 )) \
        '\x55\xaa\x55\xaa\x55\xaa\x55\xaa\x55\xaa\x55\xaa'
done

# A progressive photo (libjpeg's default progression, as ImageMagick writes it), and one cut
# inside its first scan: only the top of its DC coefficients arrived.
convert whole.jpg -interlace JPEG -quality 90 progressive.jpg
first_scan=$(offset_of progressive.jpg '\xff\xda')
cut_at progressive.jpg $(( first_scan + ( $(size_of progressive.jpg) / 40 ) )) progressive-cut-in-first-scan.jpg

# Everything up to the first scan's header and not one byte of picture data.
sos=$(offset_of whole.jpg '\xff\xda')
sos_length=$(( $(od -An -tu1 -j $(( sos + 2 )) -N1 whole.jpg) * 256 + $(od -An -tu1 -j $(( sos + 3 )) -N1 whole.jpg) ))
cut_at whole.jpg $(( sos + 2 + sos_length )) header-only.jpg

# Memory bombs: small files whose frame header claims 65000 x 65000 pixels.
convert -size 16x16 xc:'#808080' -quality 90 "$T/small.jpg"
cp "$T/small.jpg" bomb-65000.jpg
sof=$(offset_of bomb-65000.jpg '\xff\xc0')
poke bomb-65000.jpg $(( sof + 5 )) '\xfd\xe8\xfd\xe8'
convert -size 16x16 xc:'#808080' -interlace JPEG -quality 90 bomb-progressive-65000.jpg
sof=$(offset_of bomb-progressive-65000.jpg '\xff\xc2')
poke bomb-progressive-65000.jpg $(( sof + 5 )) '\xfd\xe8\xfd\xe8'

# A GIF whose screen and only frame claim 16000 x 16000 pixels, with one pixel of data.
{
    printf 'GIF89a\x80\x3e\x80\x3e\x80\x00\x00'  # screen 16000 x 16000, 2-colour table
    printf '\x00\x00\x00\xff\xff\xff'
    printf '\x2c\x00\x00\x00\x00\x80\x3e\x80\x3e\x00'  # frame at 0,0, 16000 x 16000
    printf '\x02\x02\x44\x01\x00\x3b'  # LZW data for one pixel, end of frame, trailer
} >bomb-gif-16000.gif

# A PNG named like a photo whose header claims 65000 x 65000 pixels, with one row of data (the
# chunks' checksums are right, so only the size is hostile).
printf '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\xfd\xe8\x00\x00\xfd\xe8\x08\x02\x00\x00\x00\x2d\x35\x4e\x5d' >bomb-png-65000.jpg
printf '\x00\x00\x00\x0bIDAT\x78\x9c\x63\x68\xc0\x0b\x00\xe8\x9f\x0f\x01\x26\x7e\x36\xf7' >>bomb-png-65000.jpg
printf '\x00\x00\x00\x00IEND\xae\x42\x60\x82' >>bomb-png-65000.jpg

# Nothing a decoder can use.
printf 'These are my holiday notes, not a photo.\n' >text-as.jpg
: >empty.jpg
{ printf '\xff\xd8\xff'; head -c 4093 /dev/zero | tr '\0' '\132'; } >garbage.jpg

# A GIF cut at half its length.
convert "$T/source.ppm" -colors 64 "$T/whole.gif"
cut_at "$T/whole.gif" $(( $(size_of "$T/whole.gif") / 2 )) truncated.gif

# Bitmaps: one cut at 60 % (rows are stored bottom-up, so the top is missing), one with its
# headers only, and one whose header claims 65000 x 65000 pixels but holds none.
convert "$T/source.ppm" -resize 320x240 -type TrueColor BMP3:"$T/whole.bmp"
cut_at "$T/whole.bmp" $(( $(size_of "$T/whole.bmp") * 6 / 10 )) truncated.bmp
cut_at "$T/whole.bmp" 54 header-only.bmp
cp header-only.bmp claims-65000.bmp
poke claims-65000.bmp 18 '\xe8\xfd\x00\x00\xe8\xfd\x00\x00'

# Formats that are no kind of ours under a photo's name: they must not reach any decoder.
convert "$T/source.ppm" -resize 64x48 PCX:pcx-named.jpg
convert "$T/source.ppm" -resize 64x48 SGI:sgi-named.jpg

# A run-length bitmap whose header claims 7000 x 7000 pixels, ended at once by its end-of-bitmap
# code: refused from the header, before anything is decoded.
{
    printf 'BM\x3e\x04\x00\x00\x00\x00\x00\x00\x36\x04\x00\x00'  # file header
    printf '\x28\x00\x00\x00\x58\x1b\x00\x00\x58\x1b\x00\x00\x01\x00\x08\x00'  # 7000 x 7000, 8 bits
    printf '\x01\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'  # RLE8, 8 data bytes
    printf '\x00\x00\x00\x00\x00\x00\x00\x00'
    head -c 1024 /dev/zero  # palette
    printf '\x02\x01\x00\x00\x00\x01\x00\x00'  # two pixels, end of line, end of bitmap
} >bomb-rle8-7000.bmp

# A small PNG whose zTXt chunk, inserted after IHDR, says it is 0x7FFFFFF0 bytes long: libpng
# would fill a buffer that large before reading a row. What follows the chunk's type is the rest
# of the PNG.
convert "$T/source.ppm" -resize 32x24 PNG24:"$T/small.png"
{ head -c 33 "$T/small.png"; printf '\x7f\xff\xff\xf0zTXtComment\x00\x00'; tail -c +34 "$T/small.png"; } \
    >png-ztxt-claims-2gb.png

ls -l *.jpg *.gif *.bmp *.png
