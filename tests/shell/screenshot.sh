#!/usr/bin/env bash
# Takes a screenshot of the main window under a virtual X server.
#
#   tests/shell/screenshot.sh APP_DIR SKIN FOLDER OUT.png
#
# APP_DIR is a built application folder (build/app), SKIN a folder name under its Skins/ and
# FOLDER the photo folder to open. The program runs from a private copy of APP_DIR, so the real
# settings file is neither read nor written. Needs xvfb-run, xauth and ImageMagick's import.
set -euo pipefail
[ $# -eq 4 ] || { sed -n 3,9p "$0" >&2; exit 2; }
app_dir=$1 skin=$2 folder=$(realpath "$3") out=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-shot.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$app_dir" "$work/app"
rm -f "$work/app/quillaby.ini"
# The settings file places the window at (16, 16) with the chosen skin and folder.
printf '%s\r\n' "Quillaby Initialisation File" "" "" " 16 " " 16 " " 160 " " 320 " " 6 " " 3 " \
    True True True "$work/app/Skins/$skin/" "$folder" False > "$work/app/quillaby.ini"

xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" sh -c '
    "$1/app/quillaby" 2>/dev/null &
    sleep 3
    import -window root -crop 457x409+16+16 +repage "$2"
    kill $!' sh "$work" "$(realpath -m "$out")"
