#!/usr/bin/env bash
# Sibling runs: eight quillaby-cli album runs at once on sibling folders of one collection each
# rewrite the album index page; every album is on it afterwards, in every round. Without the
# collection's lock a run that lists Album/ before a sibling has written its page drops it.
#   cli_race.sh QUILLABY_CLI [ROUNDS]
set -uo pipefail
source "$(dirname "$0")/private_app.sh"
cli=$1
rounds=${2:-20}
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A private application folder: no settings file of the build tree's changes the sizes.
app="$work/app"
cli=$(private_app "$cli" "$app")
photo="$app/noimage.jpg"

# Albums made before: each makes the index compile longer, and so the time in which a sibling
# that lists too early can drop another's album.
mkdir -p "$work/earlier/Album"
for i in $(seq 300); do : >"$work/earlier/Album/Earlier $i.htm"; done

folders=(Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel)
for round in $(seq "$rounds"); do
    collection="$work/round$round"
    cp -r "$work/earlier" "$collection"
    for folder in "${folders[@]}"; do
        mkdir -p "$collection/$folder"
        cp "$photo" "$collection/$folder/photo.jpg"
    done
    pids=()
    for folder in "${folders[@]}"; do
        "$cli" --quiet --thumbnail-size 16 --index-image-size 16 album "$collection/$folder" \
            2>"$collection/$folder.err" &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || { echo "FAIL: round $round, ${folders[$i]}: exit $?: $(cat "$collection/${folders[$i]}.err")"; failures=$((failures + 1)); }
    done
    for folder in "${folders[@]}"; do
        grep -qF "href=\"$folder.htm\"" "$collection/Album/index.htm" ||
            { echo "FAIL: round $round: $folder is not on the index page"; failures=$((failures + 1)); }
    done
    # The lock file is there only while a run holds it.
    leftovers=$(find "$collection/Album" -name '.*')
    [ -z "$leftovers" ] || { echo "FAIL: round $round left: $leftovers"; failures=$((failures + 1)); }
    rm -rf "$collection"
done

exit $((failures > 0))
