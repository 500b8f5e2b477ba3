#!/usr/bin/env bash
# Draws the README's two pictures from the bundled samples: the window (docs/window.png) and an
# album at phone width with the viewer open (docs/phone-album.png). Needs a build (build/app), the
# test packages of scripts/setup.sh (Xvfb, ImageMagick, Chromium, Node.js) and the browser test's
# node modules, which it installs on first use.
#   scripts/readme_pictures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
app="$(realpath "${1:-build}/app")"
# The samples under a plain name, since the window shows the folder's path.
work=/tmp/Pictures
[ ! -e "$work" ] || { echo "$work is in the way" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
mkdir "$work"
cp -r samples/collection/. "$work/"
tests/shell/screenshot.sh "$app" "~Default" "$work/Garden Walk" docs/window.png

for album in "$work"/*/; do "$app/quillaby-cli" --quiet album "${album%/}"; done
(cd tests/browser && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error >&2; })
node scripts/readme_phone.mjs "$work/Album/Garden Walk.htm" docs/phone-album.png
# Small files: a palette of 256 colours is plenty for both.
for picture in docs/window.png docs/phone-album.png; do convert "$picture" -colors 256 "PNG8:$picture"; done
