#!/usr/bin/env bash
# Runs Create Photo Album from the window under a virtual X server, as a user would, in each skin:
#
#   tests/shell/commands_check.sh APP_DIR SAMPLES OUT_DIR
#
# APP_DIR is a built application folder (build/app), SAMPLES the sample collection
# (samples/collection). For each of the skins "~Default" and "Blue Sky" the program starts on a
# copy of the collection's first album, made bigger with enlarged copies of its photos so the job
# takes a while. A real pointer click (xdotool) presses the Album button; screenshots show the
# progress window during the run and the closing question, which a click on Yes answers. The page
# it opens reaches a stand-in xdg-open that records it. Then Alt+X ends the program, and the album,
# the recorded page and the settings file are checked. A second run ends the program with SIGTERM
# while the job runs: it must save its settings and leave no half-written file.
#
# Writes OUT_DIR/<skin>-progress.png and OUT_DIR/<skin>-question.png. Needs xvfb-run, xauth,
# xdotool, ImageMagick's import and libvips' vips. Exit status 0 when every check passed.
set -euo pipefail
# Inside the virtual X server the script runs again, once per skin: --inside WORK SKIN ARGS...
inside=0
if [ "${1:-}" = --inside ]; then
    inside=1 work=$2 skin=$3
    shift 3
fi
[ $# -eq 3 ] || { sed -n 3,16p "$0" >&2; exit 2; }
app_dir=$(realpath "$1") samples=$(realpath "$2") out=$(realpath -m "$3")
mkdir -p "$out"
for tool in xvfb-run xdotool import vips; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The collection with its first album enlarged: 24 photos of 12 MP beside the samples, made once.
prepare_collection() {  # target
    rm -rf "$1"
    cp -r "$samples" "$1"
    local album="$1/20240615 Seaside" big="$work/big" i=0
    if [ ! -d "$big" ]; then
        mkdir -p "$big.part"
        for photo in "$album"/IMG_000*.jpg; do
            for copy in 1 2 3 4 5 6; do
                i=$((i + 1))
                vips resize "$photo" "$big.part/big_$(printf %02d $i).jpg[Q=92]" 6 >/dev/null
            done
        done
        mv "$big.part" "$big"
    fi
    cp "$big"/*.jpg "$album/"
}

write_settings() {  # app skin folder
    printf '%s\r\n' "Quillaby Initialisation File" "" "" " 16 " " 16 " " 160 " " 320 " " 6 " " 3 " \
        True True True "$1/Skins/$2/" "$3" False >"$1/quillaby.ini"
}

# Runs inside the virtual X server: one skin, both runs.
check_skin() {  # skin
    local skin=$1 name=${1// /-}
    local app="$work/app" collection="$work/collection"
    local album="$collection/20240615 Seaside"
    export QUILLABY_CHECK_OPENED="$work/opened.txt"
    export PATH="$work/bin:$PATH"

    # Run 1: the album to its end, answered Yes.
    rm -rf "$app" "$QUILLABY_CHECK_OPENED"
    cp -r "$app_dir" "$app"
    prepare_collection "$collection"
    write_settings "$app" "$skin" "$album"
    "$app/quillaby" 2>"$work/stderr.txt" &
    local pid=$!
    wait_for_window() {  # pattern seconds
        local tries=$(($2 * 20))
        while [ $tries -gt 0 ]; do
            xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 && return 0
            sleep 0.05
            tries=$((tries - 1))
        done
        return 1
    }
    wait_for_window "Quillaby" 20 >/dev/null || { fail "$skin: no main window"; kill $pid; return; }
    sleep 1
    # The Album button: the window stands at (16, 16), its toolbar at (8, 24).
    xdotool mousemove 36 52 click 1
    if wait_for_window '^Progress\.\.\.$' 10 >/dev/null; then
        sleep 0.7
        import -window root "$out/$name-progress.png"
    else
        fail "$skin: no progress window"
    fi
    local box
    if box=$(wait_for_window '^Quillaby$' 120); then
        sleep 0.3
        import -window root "$out/$name-question.png"
        eval "$(xdotool getwindowgeometry --shell "$box")"
        # The Yes picture button at (42, 116), 81 x 25.
        xdotool mousemove $((X + 80)) $((Y + 128)) click 1
    else
        fail "$skin: no closing question"
    fi
    sleep 1
    xdotool key alt+x
    local tries=100
    while kill -0 $pid 2>/dev/null && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    kill -0 $pid 2>/dev/null && { fail "$skin: Alt+X did not end the program"; kill $pid; }

    [ -f "$collection/Album/20240615 Seaside.htm" ] || fail "$skin: no album page"
    [ -f "$collection/Album/index.htm" ] || fail "$skin: no album index"
    [ -f "$collection/Album/img/20240615 Seaside.jpg" ] || fail "$skin: no index image"
    local thumbnails
    thumbnails=$(ls "$album/index" 2>/dev/null | wc -l)
    [ "$thumbnails" -eq 29 ] || fail "$skin: $thumbnails thumbnails, not 29"
    grep -qx "file://$collection/Album/20240615%20Seaside.htm" "$QUILLABY_CHECK_OPENED" 2>/dev/null ||
        fail "$skin: the album page was not opened ($(cat "$QUILLABY_CHECK_OPENED" 2>/dev/null))"
    grep -q "Seaside" "$app/quillaby.ini" || fail "$skin: settings not saved"

    # Run 2: the session ends while the thumbnails are made.
    prepare_collection "$collection"
    write_settings "$app" "$skin" "$album"
    rm -f "$QUILLABY_CHECK_OPENED"
    : >"$app/quillaby.ini.mark"
    "$app/quillaby" 2>>"$work/stderr.txt" &
    pid=$!
    wait_for_window "Quillaby" 20 >/dev/null || { fail "$skin: no main window"; kill $pid; return; }
    sleep 1
    xdotool mousemove 36 52 click 1
    wait_for_window '^Progress\.\.\.$' 10 >/dev/null || fail "$skin: no progress window (run 2)"
    sleep 0.3
    kill -TERM $pid
    tries=100
    while kill -0 $pid 2>/dev/null && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    if kill -0 $pid 2>/dev/null; then
        fail "$skin: SIGTERM did not end the program"
        kill -KILL $pid
    fi
    [ "$app/quillaby.ini" -nt "$app/quillaby.ini.mark" ] || fail "$skin: settings not saved at SIGTERM"
    local leftovers
    leftovers=$(find "$collection" -name '.*' -type f | head -3)
    [ -z "$leftovers" ] || fail "$skin: half-written files left: $leftovers"
    [ ! -f "$collection/Album/20240615 Seaside.htm" ] || fail "$skin: the album was finished despite SIGTERM"
    [ ! -s "$QUILLABY_CHECK_OPENED" ] || fail "$skin: a page was opened after SIGTERM"
}

if [ $inside = 1 ]; then
    check_skin "$skin"
    exit $((failures > 0))
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-commands.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A stand-in for the desktop's opener: records what it was asked to open.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"$QUILLABY_CHECK_OPENED"\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
for skin in "~Default" "Blue Sky"; do
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" --inside "$work" "$skin" "$app_dir" "$samples" "$out" ||
        failures=$((failures + 1))
done
[ $failures -eq 0 ] && echo "commands check: all passed; screenshots in $out"
exit $((failures > 0))
