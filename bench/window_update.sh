#!/usr/bin/env bash
# window_update.sh [HEIC] [SECONDS] -- a second Create Photo Album from the window after one photo
# was added to a phone folder, beside `quillaby-cli --update album` on the same change.
#
# Two copies of a phone folder (HEIC photos of 12 MP, default 40, half with an embedded thumbnail;
# 4 PNG screenshots; 3 HEVC and 3 H.264 4K movies of SECONDS, default 10) each get a first album:
# one from the CLI, one from the window. Then, three times, one HEIC more is added to each and
# the CLI's --update run and the window's Create Photo Album (a real click on Album from
# xdotool, under xvfb-run with openbox) are timed: from the click on Album until the closing
# question shows. The window's run must leave the modification times of the thumbnails it did not
# need to make as they were.
#
# Needs xvfb-run, xauth, openbox, xdotool, heif-enc, ffmpeg, ImageMagick and GNU time.
# Env: QUILLABY_APP (default build/app), WORK (kept when set), RESUME=1 (WORK holds the folders
# and their first albums already), ROUNDS (default "1 2 3": the photos added).
set -euo pipefail
inside=0
if [ "${1:-}" = --inside ]; then
    inside=1
    shift
fi
HEIC=${1:-40}
SECONDS_PER_MOVIE=${2:-10}
REPO=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
APP_DIR=${QUILLABY_APP:-$REPO/build/app}

# Inside the virtual X server: the window's two runs on "$WORK/b/Phone/DCIM".
window_runs() {
    local app=$WORK/app folder=$WORK/b/Phone/DCIM
    openbox >/dev/null 2>&1 &
    local wm=$!
    sleep 1
    # The run ends when it asks its closing question, answered No (Esc).
    printf '%s\r\n' "Quillaby Initialisation File" "" "" " 16 " " 16 " " 160 " " 320 " " 6 " " 3 " \
        True True True "$app/Skins/~Default/" "$folder" False True False >"$app/quillaby.ini"
    "$app/quillaby" 2>"$WORK/window-stderr.txt" &
    local pid=$!
    local main
    for _ in $(seq 200); do
        main=$(xdotool search --onlyvisible --name '^ Quillaby' 2>/dev/null | head -1) && [ -n "$main" ] && break
        sleep 0.05
    done
    [ -n "$main" ] || { echo "no main window" >&2; kill $pid; exit 1; }
    sleep 1
    run_album() {  # label
        xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
        local start end box
        # A click on the Album button: the toolbar lies at (8, 24) of the window.
        eval "$(xdotool getwindowgeometry --shell "$main")"
        xdotool mousemove $((X + 20)) $((Y + 36))
        sleep 0.2
        start=$(date +%s.%N)
        xdotool click 1
        for _ in $(seq 20000); do
            box=$(xdotool search --onlyvisible --name '^Quillaby$' 2>/dev/null | head -1) && [ -n "$box" ] && break
            sleep 0.02
        done
        end=$(date +%s.%N)
        printf '%-40s %6.2f s\n' "$1" "$(echo "$end - $start" | bc)"
        # No to the question: Esc in the box, which has the keyboard.
        sleep 0.3
        xdotool key Escape 2>/dev/null || true
        sleep 1
        xdotool search --onlyvisible --name '^Quillaby$' >/dev/null 2>&1 && xdotool key Escape 2>/dev/null || true
    }
    [ -n "${RESUME:-}" ] || run_album "window: first Create Photo Album"
    sleep 1
    # Rounds of one photo more in each folder: the CLI's update run, then the window's run, in
    # turn, so both meet the same load.
    local round
    for round in ${ROUNDS:-1 2 3}; do
        add_photo "$WORK/a/Phone/DCIM" "$round"
        add_photo "$folder" "$round"
        timed "cli: album --update, photo $round" "$CLI" --update album "$WORK/a/Phone/DCIM"
        stat -c '%n %y' "$folder"/index/*.jpg | grep -v "IMG_999$round" | sort >"$WORK/before.txt"
        # The window lists the new photo once the folder is opened again: a second copy hands it
        # over, as a file manager's "Open with" does. The preview's decode of the folder's first
        # photo is over before the run starts.
        "$app/quillaby" "$folder" 2>/dev/null
        sleep 4
        run_album "window: Create Photo Album, photo $round"
        stat -c '%n %y' "$folder"/index/*.jpg | grep -v "IMG_999$round" | sort >"$WORK/after.txt"
        if cmp -s "$WORK/before.txt" "$WORK/after.txt"; then
            echo "window: the $(wc -l <"$WORK/before.txt") other thumbnails were left untouched"
        else
            echo "window: thumbnails were rewritten:" && diff "$WORK/before.txt" "$WORK/after.txt" | head
        fi
        ls "$folder/index/" | grep -q "IMG_999$round" && echo "window: the new photo's thumbnail was made"
    done
    xdotool key --window "$main" alt+x
    sleep 1
    kill $pid 2>/dev/null || true
    kill $wm 2>/dev/null || true
}

add_photo() {  # folder n
    # A copy: a new link would change the shared file's ctime, and the photos linked to it would
    # count as changed.
    cp "$WORK/src/with-1.heic" "$1/IMG_999$2.HEIC"
}

timed() {  # label command...
    local label=$1
    shift
    /usr/bin/time -f '%e' -o "$WORK/time" "$@" >"$WORK/out" 2>&1 || true
    printf '%-40s %6.2f s | %s\n' "$label" "$(cat "$WORK/time")" "$(grep -E 'made|kept' "$WORK/out" | tail -1)"
}

CLI=$WORK/app/quillaby-cli
if [ $inside = 1 ]; then
    window_runs
    exit 0
fi

if [ -n "${WORK:-}" ]; then mkdir -p "$WORK"; else
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-window-update.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
fi
export WORK LC_ALL=C
SRC=$WORK/src
mkdir -p "$SRC"
if command -v heif-enc >/dev/null; then
    . "$REPO/bench/heic_photos.sh"
    make_heic_photos "$SRC"
else
    # Without libheif's encoder program: libvips' HEIF writer, which embeds no thumbnail.
    echo "no heif-enc: HEIC photos written by vips heifsave, none with an embedded thumbnail"
    for v in 0 1; do
        [ -f "$SRC/with-$v.heic" ] && continue
        convert -seed $((v + 7)) -size 1008x756 plasma:fractal -resize 4032x3024\! \
            -attenuate 0.2 +noise Gaussian -depth 8 "$SRC/p$v.png"
        vips heifsave "$SRC/p$v.png" "$SRC/with-$v.heic" --compression hevc --Q 50 --effort 0
        cp "$SRC/with-$v.heic" "$SRC/without-$v.heic"
    done
fi
for v in 0 1; do
    [ -f "$SRC/h264-$v.mp4" ] && continue
    pattern=$([ $v = 0 ] && echo testsrc2 || echo testsrc)
    video="$pattern=s=3840x2160:r=30:d=$SECONDS_PER_MOVIE"
    ffmpeg -hide_banner -loglevel error -f lavfi -i "$video" -c:v libx264 -preset ultrafast -g 30 \
        -pix_fmt yuv420p "$SRC/h264-$v.mp4"
    ffmpeg -hide_banner -loglevel error -f lavfi -i "$video" -c:v libx265 -preset ultrafast -g 30 \
        -pix_fmt yuv420p -x265-params log-level=none -tag:v hvc1 "$SRC/hevc-$v.mov"
done
[ -f "$SRC/shot.png" ] || convert -size 1170x2532 gradient:white-skyblue -pointsize 60 \
    -annotate +80+300 'Settings' "$SRC/shot.png"

make_folder() {  # folder
    rm -rf "$1"
    mkdir -p "$1"
    for i in $(seq 1 "$HEIC"); do
        kind=$([ $((i % 2)) = 0 ] && echo with || echo without)
        ln "$SRC/$kind-$((i / 2 % 2)).heic" "$1/$(printf 'IMG_%04d.HEIC' "$i")"
    done
    for i in 1 2 3 4; do ln "$SRC/shot.png" "$1/Screenshot_000$i.PNG"; done
    for i in 1 2 3; do
        ln "$SRC/hevc-$((i % 2)).mov" "$1/$(printf 'MOV_%04d.MOV' "$i")"
        ln "$SRC/h264-$((i % 2)).mp4" "$1/$(printf 'VID_%04d.MP4' "$i")"
    done
}
# RESUME=1: the folders and their first albums are there from an earlier run.
if [ -z "${RESUME:-}" ]; then
    make_folder "$WORK/a/Phone/DCIM"
    make_folder "$WORK/b/Phone/DCIM"
fi
echo "folder: $HEIC HEIC of 4032x3024, 4 PNG, 3 HEVC + 3 H.264 4K movies of $SECONDS_PER_MOVIE s; $(nproc) cores"

# A private application folder: its settings file is the bench's, not the build tree's.
rm -rf "$WORK/app"
cp -r "$APP_DIR" "$WORK/app"
rm -f "$WORK/app/quillaby.ini" "$WORK/app/queue.ini" "$WORK/app/recent.ini"
[ -n "${RESUME:-}" ] || timed "cli: first album" "$WORK/app/quillaby-cli" album "$WORK/a/Phone/DCIM"

xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" --inside "$HEIC" "$SECONDS_PER_MOVIE"
rm -f "$WORK/app/quillaby.ini"
diff -rq "$WORK/a/Phone" "$WORK/b/Phone" >/dev/null && echo "both folders hold the same files" ||
    diff -rq "$WORK/a/Phone" "$WORK/b/Phone" | head -5
