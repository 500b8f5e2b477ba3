#!/usr/bin/env bash
# The album page of a folder of 10,000 photos whose thumbnails exist (only their headers are read).
# Usage: bench/album_page.sh [PHOTOS] [RUNS]    (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
[ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$BUILD_DIR" album_page_bench >/dev/null
"$BUILD_DIR/tests/album/album_page_bench" "$@"
