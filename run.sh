#!/usr/bin/env bash
# Installs what Quillaby needs, builds it and runs it.
#   ./run.sh [FOLDER]                   the Quillaby window (opening FOLDER when given)
#   ./run.sh album|thumbnails|index ... the headless front end, quillaby-cli (see ./run.sh --help)
#   ./run.sh sample                     albums of the bundled sample collection, made by quillaby-cli
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
app="${BUILD_DIR:-build}/app"

make_sample() {
    local sample
    sample=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-sample.XXXXXX")
    cp -r samples/collection/. "$sample/"
    for album in "$sample"/*/; do
        "$app/quillaby-cli" --quiet album "${album%/}"
    done
    echo "Sample albums written: $sample/Album/index.htm"
}

case "${1:-}" in
    album|thumbnails|index|help|-h|--help|--version|--*)
        exec "$app/quillaby-cli" "$@" ;;
    sample)
        make_sample ;;
    *)
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
            echo "No display to show the Quillaby window on; making the sample albums instead." >&2
            make_sample
        else
            exec "$app/quillaby" "$@"
        fi ;;
esac
