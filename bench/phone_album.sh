#!/usr/bin/env bash
# phone_album.sh DATASET [COUNT] -- an album of 40 camera photos as a phone views it.
# DATASET is a folder made by the shared photo set maker (make-dataset.sh DIR 40): its 40
# IMG_*.jpg of 4000x3000 are linked into a collection, then:
#   1. `quillaby-cli album` (thumbnails, sharp thumbnails and web copies on every core): wall and
#      CPU time, peak RSS (the album is held to under 150 MB);
#   2. `quillaby-cli --update album` right after: what it made (the album is held to nothing);
#   3. the album in Chromium as a phone (bench/browser/phone_viewer.mjs, puppeteer-core): seconds
#      until the first photo shows, and the bytes fetched for COUNT (default 10) photos in a row
#      against their originals' (held to at most 4 s and 1/6).
# Needs GNU time, node and npm (puppeteer-core is installed into bench/browser on first use) and
# /usr/bin/chromium. Env: QUILLABY_CLI (default build/app/quillaby-cli), WORK (kept when set).
set -euo pipefail
DS=$(readlink -f "${1:?usage: phone_album.sh DATASET [COUNT]}")
COUNT=${2:-10}
REPO=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
CLI=${QUILLABY_CLI:-$REPO/build/app/quillaby-cli}
[ -x "$CLI" ] || { echo "no CLI at $CLI (build it, or set QUILLABY_CLI)" >&2; exit 1; }
if [ -n "${WORK:-}" ]; then mkdir -p "$WORK"; else
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-phone-album.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
fi
export LC_ALL=C
ALBUM=$WORK/collection/Trip
rm -rf "$WORK/collection"
mkdir -p "$ALBUM"
mapfile -t FILES < <(cd "$DS" && ls | grep -E '^IMG_[0-9]+\.jpg$' | sort | head -40)
for f in "${FILES[@]}"; do ln "$DS/$f" "$ALBUM/$f" 2>/dev/null || cp "$DS/$f" "$ALBUM/$f"; done
echo "album: ${#FILES[@]} photos, $(du -shL "$ALBUM" | cut -f1); $(nproc) cores"

run() { local label=$1; shift
    /usr/bin/time -f '%e %U %S %M' -o "$WORK/time" "$CLI" "$@" >"$WORK/out" 2>&1 || true
    read -r wall user sys kb <"$WORK/time"
    printf '%-26s %6.2f s wall, %6.2f s CPU, peak %4d MB | %s\n' "$label" "$wall" \
        "$(echo "$user + $sys" | bc)" $((kb / 1024)) "$(grep -E 'made|kept' "$WORK/out" | head -1)"; }
run "album (full run)" album "$ALBUM"
run "album --update" --update album "$ALBUM"
echo "web copies: $(ls "$ALBUM/index/web" | wc -l), $(du -sh "$ALBUM/index/web" | cut -f1);" \
    "sharp thumbnails: $(ls "$ALBUM/index/2x" | wc -l), $(du -sh "$ALBUM/index/2x" | cut -f1)"

cd "$REPO/bench/browser"
[ -d node_modules/puppeteer-core ] || npm install --no-audit --no-fund --loglevel=error >&2
node phone_viewer.mjs "$WORK/collection" Trip "$COUNT"
