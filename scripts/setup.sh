#!/usr/bin/env bash
# Installs what Quillaby needs to build, run and test on Debian 12, then builds it into build/.
# Quiet when all is well; the log of a failed step is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config libvips-dev libturbojpeg0-dev libjpeg62-turbo-dev
          libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libheif-dev
          qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev fonts-liberation
          xvfb xauth dpkg-dev)
if [ "${QUILLABY_TEST_PACKAGES:-0}" = 1 ]; then
    PACKAGES+=(chromium imagemagick xdotool libvips-tools openbox xclip clang clang-format fusefat dosfstools)
    # A machine may already carry its own Node.js with npm; Debian's npm would clash with it.
    command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
run_quietly() {
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "failed: $*" >&2
        exit 1
    fi
}

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    export DEBIAN_FRONTEND=noninteractive
    run_quietly $SUDO apt-get update
    run_quietly $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    run_quietly cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_EXTRA_ARGS:-}
fi
run_quietly cmake --build "$BUILD_DIR"
