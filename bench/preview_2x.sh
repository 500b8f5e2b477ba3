#!/usr/bin/env bash
# preview_2x.sh OUT.png -- the window's preview of a screenshot with small text on a desktop
# scaled by 2 (QT_SCALE_FACTOR=2, under xvfb-run with openbox), beside libvips' downscale of the
# same picture to the same device pixels. Left: the window; right: the reference. Both should be
# equally sharp.
# Needs xvfb-run, xauth, openbox, xdotool, ImageMagick and libvips-tools. Env: QUILLABY_APP
# (default build/app).
set -euo pipefail
inside=0
if [ "${1:-}" = --inside ]; then
    inside=1
    shift
fi
[ $# -eq 1 ] || { sed -n 2,7p "$0" >&2; exit 2; }
OUT=$(realpath -m "$1")
REPO=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
APP_DIR=${QUILLABY_APP:-$REPO/build/app}

if [ $inside = 1 ]; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    printf '%s\r\n' "Quillaby Initialisation File" "" "" " 0 " " 0 " " 160 " " 320 " " 6 " " 3 " \
        True True True "$WORK/app/Skins/~Default/" "$WORK/Shots/Phone" False True False >"$WORK/app/quillaby.ini"
    QT_SCALE_FACTOR=2 "$WORK/app/quillaby" 2>"$WORK/stderr.txt" &
    pid=$!
    for _ in $(seq 200); do
        main=$(xdotool search --onlyvisible --name '^ Quillaby' 2>/dev/null | head -1) && [ -n "$main" ] && break
        sleep 0.05
    done
    sleep 3
    eval "$(xdotool getwindowgeometry --shell "$main")"
    # The preview area: (236, 246), 210 x 151 window pixels, twice that on the screen.
    import -window root -crop "420x302+$((X + 472))+$((Y + 492))" +repage "$WORK/window.png"
    kill $pid $wm 2>/dev/null || true
    exit 0
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-preview.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export WORK
cp -r "$APP_DIR" "$WORK/app"
rm -f "$WORK/app/quillaby.ini" "$WORK/app/queue.ini" "$WORK/app/recent.ini"
mkdir -p "$WORK/Shots/Phone"
# A phone screenshot: small lines of text on white, 1170 x 2532 as an iPhone writes them.
convert -size 1170x2532 xc:white -fill black -font DejaVu-Sans -pointsize 34 \
    -annotate +40+120 'Settings  >  Wi-Fi  >  Network details' \
    -annotate +40+220 'IP address 192.168.1.42   Router 192.168.1.1' \
    -annotate +40+320 'The quick brown fox jumps over the lazy dog' \
    -pointsize 80 -annotate +40+520 'Large heading 12:34' \
    -stroke black -strokewidth 2 -draw 'line 40,700 1130,700' -draw 'line 40,760 1130,760' \
    "$WORK/Shots/Phone/Screenshot_0001.PNG"
xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" --inside "$OUT"
# The reference: the picture fitted into the same 420 x 302 device pixels by libvips, on the
# window's grey, centred as the preview centres a tall picture.
vips thumbnail "$WORK/Shots/Phone/Screenshot_0001.PNG" "$WORK/reference.png" 420 --height 302
convert "$WORK/window.png" \( -size 420x302 xc:'#e0e0e0' "$WORK/reference.png" -gravity center -composite \) \
    -bordercolor white -border 6 +append "$OUT"
echo "written: $OUT (left: the window at 2x, right: libvips' downscale)"
