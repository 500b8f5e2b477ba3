#!/usr/bin/env bash
# Installs, builds and runs every test; exits non-zero on any failure.
# Quiet when all is well apart from ctest's summary line, the list of skipped tests and one line
# per fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
QUILLABY_TEST_PACKAGES=1 CMAKE_EXTRA_ARGS="-DQUILLABY_WERROR=ON" scripts/setup.sh

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! QT_QPA_PLATFORM=offscreen ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
# Any skipped tests, then the summary ("100% tests passed, 0 tests failed out of N").
sed -n '/The following tests did not run:/,/^$/p' "$log" | sed '/^$/d'
grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log"
# The readers of outside input under libFuzzer: a short fixed number of inputs each.
fuzz/run.sh --runs 20000
