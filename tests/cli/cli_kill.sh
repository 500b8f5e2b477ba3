#!/usr/bin/env bash
# Killed runs: quillaby-cli is killed with SIGKILL at random moments of a 200-photo album run, again
# and again, while every other run asks for other sizes and another title. After each kill every
# page, info.txt, thumbnail and index image is whole: byte for byte what one of the two complete
# runs writes. A temporary file cut off by the kill may stay; it is hidden, no listing takes it,
# and the next run of that folder removes it.
#   cli_kill.sh QUILLABY_CLI [KILLS]
set -uo pipefail
source "$(dirname "$0")/private_app.sh"
cli=$1
kills=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

app="$work/app"
cli=$(private_app "$cli" "$app")

collection="$work/c"
mkdir -p "$collection/Trip"
for i in $(seq -w 200); do cp "$app/noimage.jpg" "$collection/Trip/photo $i.jpg"; done

# The two runs: A and B differ in every file they write.
run() {  # run A|B; exec'd in a subshell, so that the kill reaches the program itself
    if [ "$1" = A ]; then size=24; else size=32; fi
    exec "$cli" --quiet --thumbnail-size $size --index-image-size $size --title "Run $1" album "$collection/Trip"
}
# One line per file: its path and a digest; the date of the pages' closing line masked.
digest() {  # digest DIR
    (cd "$1" && find . -type f ! -name '*.htm' ! -name '.*' -print0 | sort -z | xargs -0 md5sum
     for page in $(find . -name '*.htm' ! -name '.*' | sort); do
         echo "$(sed 's/created with Quillaby on [^<]*/DATE/' "$page" | md5sum | cut -d' ' -f1)  $page"
     done) | sort -k2
}

start=$(date +%s%N)
(run B) || fail "complete run B"
duration_ms=$(( ($(date +%s%N) - start) / 1000000 ))
digest "$collection" >"$work/B"
(run A) || fail "complete run A"
digest "$collection" >"$work/A"
# Every file either run writes differs between them, except the photos and the style's resources.
[ "$(wc -l <"$work/A")" = "$(wc -l <"$work/B")" ] || fail "the complete runs wrote different files"
sort -u "$work/A" "$work/B" >"$work/whole"
grep -vxFf "$work/B" "$work/A" >"$work/A-only"
grep -vxFf "$work/A" "$work/B" >"$work/B-only"

made=A
midway=0
for round in $(seq "$kills"); do
    next=$([ $made = A ] && echo B || echo A)
    (run $next 2>/dev/null) &
    pid=$!
    # A random moment of the run, the start and the end included.
    sleep "$(awk -v ms="$duration_ms" -v r="$RANDOM" 'BEGIN { printf "%.3f", ms * r / 32767 / 1000 }')"
    kill -9 $pid 2>/dev/null
    wait $pid 2>/dev/null
    # Whatever the kill cut short: each file is one run's whole file.
    digest "$collection" >"$work/now"
    torn=$(grep -vxFf "$work/whole" "$work/now")
    [ -z "$torn" ] && [ "$(wc -l <"$work/now")" = "$(wc -l <"$work/A")" ] ||
        fail "kill $round: not whole: ${torn:-a file is missing}"
    # Both runs' files at once: the kill came in the middle of the work.
    grep -qxFf "$work/A-only" "$work/now" && grep -qxFf "$work/B-only" "$work/now" && midway=$((midway + 1))
    stray=$(find "$collection" -name '.*' ! -name '.qb-*.tmp' ! -name '.quillaby.lock')
    [ -z "$stray" ] || fail "kill $round left: $stray"
    made=$next
done

echo "$midway of $kills kills came while files were being replaced"

# A complete run afterwards removes what the kills left behind, and what a kill on a file system
# without unnamed files would leave in any folder a run writes.
for folder in Trip Trip/index Album Album/img; do echo part >"$collection/$folder/.qb-abandoned0.tmp"; done
(run A) || fail "complete run after the kills"
[ "$(digest "$collection")" = "$(cat "$work/A")" ] || fail "the run after the kills wrote other files"
left=$(find "$collection" -name '.*')
[ -z "$left" ] || fail "left behind after a complete run: $left"

exit $((failures > 0))
