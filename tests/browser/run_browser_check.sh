#!/usr/bin/env bash
# Runs check_albums.mjs: installs playwright-core from the lock file on first use, then checks the
# albums quillaby-cli writes in headless Chromium. Exits 77 (skipped) when node, Chromium or
# ImageMagick (which draws the sample photos) is not installed.
#   run_browser_check.sh QUILLABY_CLI SCREENSHOT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
chromium="${QUILLABY_CHROMIUM:-/usr/bin/chromium}"
if ! command -v node >/dev/null || ! command -v npm >/dev/null || ! command -v convert >/dev/null ||
    [ ! -x "$chromium" ]; then
    echo "skipped: node, npm, convert or $chromium is missing" >&2
    exit 77
fi
[ $# -eq 2 ] || { echo "usage: $0 QUILLABY_CLI SCREENSHOT_FOLDER" >&2; exit 2; }
cli="$(realpath "$1")"
shots="$(realpath -m "$2")"
cd "$here"
if [ ! -d node_modules/playwright-core ]; then
    # Several test runs may start at once; one installs, the others wait for it.
    exec 9>"$here/.npm-install.lock"
    flock 9
    [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error >&2
    flock -u 9
fi
exec node "$here/check_albums.mjs" "$cli" "$shots"
