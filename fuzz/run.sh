#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*.cpp) with clang into build-fuzz/ and runs each of them.
#   fuzz/run.sh [SECONDS]   each target for SECONDS (default 60), its finds kept in
#                           build-fuzz/corpus/<target>/ for the next long run
#   fuzz/run.sh --runs N    each target for N inputs from a fixed seed, a fresh scratch corpus
# The seeds in fuzz/corpus/<target>/ are read, never written. A finding stops with a non-zero
# status and leaves its input in build-fuzz/findings/. One line per target says how many inputs ran.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD_DIR:-build-fuzz}

mode=time
amount=${1:-60}
if [ "${1:-}" = --runs ]; then
    mode=runs
    amount=${2:?"--runs needs a number"}
fi

log=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -rf "$log" "$scratch"' EXIT
if [ ! -f "$build/build.ninja" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLABY_FUZZ=ON \
        -DQUILLABY_WERROR=ON "${launcher[@]}" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi
cmake --build "$build" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }

mkdir -p "$build/findings"
failed=0
for source in fuzz/*.cpp; do
    target=$(basename "$source" .cpp)
    if [ $mode = runs ]; then
        corpus="$scratch/$target"
        limits=(-runs="$amount" -seed=1)
    else
        corpus="$build/corpus/$target"
        limits=(-max_total_time="$amount")
    fi
    mkdir -p "$corpus"
    if "$build/fuzz/fuzz_$target" "${limits[@]}" -artifact_prefix="$build/findings/$target-" \
        "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
        echo "$target: $(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 | sed 's/Done //; s/ second/ s/'), no finding"
    else
        cat "$log" >&2
        echo "$target: FINDING, input kept in $build/findings/" >&2
        failed=1
    fi
done
exit $failed
