#!/usr/bin/env bash
# window_responsiveness.sh [DATASET_DIR] -- how alive the window stays while Create Photo Album
# runs from it on the shared 207-photo benchmark set: the longest gap between two turns of the
# window's event loop, per stage, and the time from a click on the progress window's cancel to
# the window closing. Goal: under 100 ms each.
#
# DATASET_DIR is a folder made by make-dataset.sh (its *.jpg are used); without it the set is made
# (or reused) in $DATASET_CACHE, default ~/.cache/quillaby-bench-set, by the shared script.
# The program runs on a collection of links to those photos, plus one 24 MP photo in a folder of
# its own for Shift+Index, under xvfb-run when it is installed and QT_QPA_PLATFORM is not
# offscreen (offscreen otherwise).
#
# Env: BUILD_DIR          build folder (default: build of this checkout)
#      PEER_BENCH_DIR     folder of make-dataset.sh (default: ../shared/bench beside the checkout)
#      WORK=dir           scratch folder (default: mktemp)
set -euo pipefail
REPO=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$REPO/build}
PEER_BENCH_DIR=${PEER_BENCH_DIR:-$REPO/../shared/bench}
BENCH=$BUILD_DIR/tests/shell/window_responsiveness_bench

if [ $# -ge 1 ]; then
    DS=$(readlink -f "$1")
else
    DS=${DATASET_CACHE:-$HOME/.cache/quillaby-bench-set}
    [ -f "$DS/SHA256SUMS" ] || "$PEER_BENCH_DIR/make-dataset.sh" "$DS" 200
fi
ninja -C "$BUILD_DIR" window_responsiveness_bench quillaby >/dev/null

WORK=${WORK:-$(mktemp -d "${TMPDIR:-/tmp}/quillaby-responsiveness.XXXXXX")}
trap 'rm -rf "$WORK"' EXIT
ALBUM="$WORK/collection/Benchmark"
BIG="$WORK/collection/Big photo"
mkdir -p "$ALBUM" "$BIG"
for f in "$DS"/*.jpg; do ln -s "$f" "$ALBUM/"; done
# 24 MP: the first photo enlarged to 5657 x 4243.
photos=("$DS"/IMG_*.jpg)
vips resize "${photos[0]}" "$BIG/big-24mp.jpg[Q=92]" 1.4143 >/dev/null
cat "$DS"/*.jpg >/dev/null

echo "$(ls "$ALBUM" | wc -l) photos from $DS; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "${QT_QPA_PLATFORM:-}" != offscreen ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$BENCH" "$BUILD_DIR/app" "$ALBUM" "$BIG"
else
    QT_QPA_PLATFORM=offscreen "$BENCH" "$BUILD_DIR/app" "$ALBUM" "$BIG"
fi
