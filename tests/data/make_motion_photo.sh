#!/usr/bin/env bash
# make_motion_photo.sh -- writes the fixtures of live and located photos: motion-photo.jpg, a small
# JPEG that carries short.mp4 after its picture with the XMP marks phones write (GCamera:MotionPhoto
# and its Container directory), and gps.jpg, a small JPEG whose EXIF holds a GPS position. The files
# are committed; run this only to change one. Needs ffmpeg (with libx265) and python3.
# Also a live pair tied by Apple's content identifier rather than by length: live-identified.jpg
# (the identifier in its maker note) and live-identified.mov (five seconds of HEVC, the identifier
# and a location among its metadata).
set -euo pipefail
cd "$(dirname "$0")"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=0x4080c0:s=64x48,drawbox=x=0:y=0:w=16:h=12:c=red:t=fill" \
    -frames:v 1 -q:v 4 "$T/still.jpg"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=gray:s=64x48:d=5:r=5,drawbox=x=0:y=0:w=16:h=12:c=red:t=fill" \
    -c:v libx265 -preset ultrafast -crf 36 -pix_fmt yuv420p -x265-params log-level=none -tag:v hvc1 \
    -movflags use_metadata_tags -metadata com.apple.quicktime.content.identifier=5C1F0A3E-LIVE-0700 \
    -metadata com.apple.quicktime.location.ISO6709=+52.3700+004.8900/ live-identified.mov
python3 - "$T/still.jpg" <<'PY'
import struct, sys
still = open(sys.argv[1], 'rb').read()
assert still[:2] == b'\xff\xd8'
def app1(body):
    return b'\xff\xe1' + struct.pack('>H', len(body) + 2) + body

movie = open('short.mp4', 'rb').read()
xmp = ('<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
       '<rdf:Description xmlns:GCamera="http://ns.google.com/photos/1.0/camera/" '
       'xmlns:Container="http://ns.google.com/photos/1.0/container/" '
       'xmlns:Item="http://ns.google.com/photos/1.0/container/item/" '
       'GCamera:MotionPhoto="1" GCamera:MotionPhotoVersion="1" GCamera:MotionPhotoPresentationTimestampUs="0">'
       '<Container:Directory><rdf:Seq>'
       '<rdf:li rdf:parseType="Resource"><Container:Item Item:Mime="image/jpeg" Item:Semantic="Primary" '
       'Item:Length="0" Item:Padding="0"/></rdf:li>'
       '<rdf:li rdf:parseType="Resource"><Container:Item Item:Mime="video/mp4" Item:Semantic="MotionPhoto" '
       'Item:Length="%d" Item:Padding="0"/></rdf:li>'
       '</rdf:Seq></Container:Directory></rdf:Description></rdf:RDF></x:xmpmeta>' % len(movie))
marked = still[:2] + app1(b'http://ns.adobe.com/xap/1.0/\0' + xmp.encode()) + still[2:]
open('motion-photo.jpg', 'wb').write(marked + movie)

# EXIF, big-endian: IFD0 with the GPS pointer, the GPS IFD with a latitude (52 deg 22' 12").
def entry(tag, kind, count, value):
    return struct.pack('>HHI', tag, kind, count) + value
gps_ifd = 8 + 2 + 12 + 4
rationals = gps_ifd + 2 + 2 * 12 + 4
ifd0 = struct.pack('>H', 1) + entry(0x8825, 4, 1, struct.pack('>I', gps_ifd)) + struct.pack('>I', 0)
gps = (struct.pack('>H', 2) + entry(0x0001, 2, 2, b'N\0\0\0') +
       entry(0x0002, 5, 3, struct.pack('>I', rationals)) + struct.pack('>I', 0))
tiff = b'MM\0\x2a' + struct.pack('>I', 8) + ifd0 + gps + struct.pack('>6I', 52, 1, 22, 1, 12, 1)
open('gps.jpg', 'wb').write(still[:2] + app1(b'Exif\0\0' + tiff) + still[2:])

# EXIF, big-endian: IFD0 with the Exif IFD pointer, the Exif IFD with Apple's maker note, whose
# directory (offsets from the note's start) holds the content identifier as tag 0x0011.
ident = b'5C1F0A3E-LIVE-0700\0'
note_ifd = struct.pack('>H', 1) + entry(0x0011, 2, len(ident), struct.pack('>I', 14 + 2 + 12 + 4)) + struct.pack('>I', 0)
note = b'Apple iOS\0' + b'\0\x01' + b'MM' + note_ifd + ident
exif_ifd = 8 + 2 + 12 + 4
note_at = exif_ifd + 2 + 12 + 4
ifd0 = struct.pack('>H', 1) + entry(0x8769, 4, 1, struct.pack('>I', exif_ifd)) + struct.pack('>I', 0)
exif = struct.pack('>H', 1) + entry(0x927c, 7, len(note), struct.pack('>I', note_at)) + struct.pack('>I', 0)
tiff = b'MM\0\x2a' + struct.pack('>I', 8) + ifd0 + exif + note
open('live-identified.jpg', 'wb').write(still[:2] + app1(b'Exif\0\0' + tiff) + still[2:])
PY
