#!/usr/bin/env bash
# Installs, builds and runs every test; exits non-zero on any failure. Quiet when all is well.
set -euo pipefail
cd "$(dirname "$0")"
QUILLABY_TEST_PACKAGES=1 CMAKE_EXTRA_ARGS="-DQUILLABY_WERROR=ON" scripts/setup.sh

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! QT_QPA_PLATFORM=offscreen ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
