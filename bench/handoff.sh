#!/usr/bin/env bash
# How long a folder handed to a running window takes to open: a second copy started with the
# folder's path appends it to the queue file and ends; the window takes it at its next tick and
# shows the folder's title in its caption. Prints each time and the median over the runs.
#
# Usage: bench/handoff.sh [RUNS]   (default 20; builds nothing: run ./run.sh or ./test.sh first)
# Runs itself under xvfb-run with a window manager when there is no display.
set -euo pipefail
runs=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$build/app" "$work/app"
for name in Harbour Meadow; do
    mkdir -p "$work/c/$name"
    convert -size 640x480 plasma:fractal "$work/c/$name/photo.jpg"
done
export HOME=$work
command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & }
"$work/app/quillaby" "$work/c/Meadow" >/dev/null 2>&1 &
until xdotool search --name "Quillaby - Meadow" >/dev/null 2>&1; do sleep 0.05; done

times=()
for run in $(seq "$runs"); do
    name=$([ $((run % 2)) = 1 ] && echo Harbour || echo Meadow)
    start=$(date +%s%N)
    "$work/app/quillaby" "$work/c/$name" >/dev/null 2>&1
    until xdotool search --name "Quillaby - $name\$" >/dev/null 2>&1; do sleep 0.005; done
    ms=$((($(date +%s%N) - start) / 1000000))
    times+=("$ms")
    echo "run $run: $ms ms"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END{ print "median: " (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2) " ms over " NR " hand-overs" }'
