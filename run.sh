#!/usr/bin/env bash
# Installs what Quillaby needs, builds it and runs it. With ARGS, runs quillaby-cli ARGS;
# without, makes an album of a small bundled sample collection and prints where it went.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
app="${BUILD_DIR:-build}/app"

if [ $# -gt 0 ]; then
    exec "$app/quillaby-cli" "$@"
fi

sample=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-sample.XXXXXX")
cp -r samples/collection/. "$sample/"
for album in "$sample"/*/; do
    [ "$(basename "$album")" = Album ] && continue
    "$app/quillaby-cli" --quiet album "${album%/}"
done
echo "$sample/Album/index.htm"
