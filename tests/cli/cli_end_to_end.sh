#!/usr/bin/env bash
# quillaby-cli as a user runs it: exit statuses, what it writes, and that one bad folder or picture
# does not stop the others.
set -uo pipefail
cli=$1
samples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # check DESCRIPTION EXPECTED_STATUS ACTUAL_STATUS
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1 (exit status $3, expected $2)"
        failures=$((failures + 1))
    fi
}
expect_file() {
    [ -s "$1" ] || { echo "FAIL: missing $1"; failures=$((failures + 1)); }
}

"$cli" >/dev/null 2>&1; check "no command" 2 $?
"$cli" album >/dev/null 2>&1; check "album without folder" 2 $?
"$cli" --thumbnail-size 9000 album "$work" >/dev/null 2>&1; check "size out of range" 2 $?
"$cli" --frobnicate album "$work" >/dev/null 2>&1; check "unknown option" 2 $?
"$cli" --help >/dev/null; check "help" 0 $?

cp -r "$samples/." "$work/c"
"$cli" --quiet album "$work/c/20240615 Seaside" "$work/c/Garden Walk" 2>"$work/err"
check "two good albums" 0 $?
expect_file "$work/c/Album/20240615 Seaside.htm"
expect_file "$work/c/Album/Garden Walk.htm"
expect_file "$work/c/Album/index.htm"
expect_file "$work/c/Album/img/Garden Walk.jpg"
expect_file "$work/c/Garden Walk/index/garden-1.jpg"
[ -s "$work/err" ] && { echo "FAIL: quiet run printed:"; cat "$work/err"; failures=$((failures + 1)); }

# A corrupt picture is reported and skipped; the page is still written; the status says so.
printf 'not a picture' > "$work/c/Garden Walk/broken.jpg"
rm "$work/c/Album/Garden Walk.htm"
"$cli" --quiet album "$work/c/Garden Walk" 2>"$work/err"
check "album with a corrupt picture" 1 $?
expect_file "$work/c/Album/Garden Walk.htm"
grep -q "broken.jpg" "$work/err" || { echo "FAIL: corrupt picture not reported"; failures=$((failures + 1)); }

# A missing folder fails alone; the next folder is still made.
"$cli" --quiet thumbnails "$work/c/nowhere" "$work/c/20240615 Seaside" 2>/dev/null
check "missing folder among good ones" 1 $?
expect_file "$work/c/20240615 Seaside/index/IMG_0001.jpg"

"$cli" --quiet index "$work/c/Garden Walk"; check "index" 0 $?
grep -q "Garden Walk.htm" "$work/c/Album/index.htm" || { echo "FAIL: index lacks an album"; failures=$((failures + 1)); }

# The queue file of the program's own folder: a private copy of the folder, so the build's stays
# untouched. --once serves what is queued, a line per folder, and ends.
mkdir "$work/app"
cp -r "$(dirname "$cli")/HTML" "$(dirname "$cli")"/*.jpg "$cli" "$work/app/"
rm -rf "$work/c/Album"
printf '%s\n' "$work/c/Garden Walk" "" "$work/c/nowhere" > "$work/app/queue.ini"
printf '%s\r\n' "$work/c/20240615 Seaside" >> "$work/app/queue.ini"
"$work/app/quillaby-cli" queue --once >"$work/out" 2>"$work/err"
check "queue --once with a missing folder" 1 $?
[ -e "$work/app/queue.ini" ] && { echo "FAIL: queue file left"; failures=$((failures + 1)); }
[ "$(cat "$work/out")" = "$work/c/Album/Garden Walk.htm
$work/c/Album/20240615 Seaside.htm" ] || { echo "FAIL: queue --once printed:"; cat "$work/out"; failures=$((failures + 1)); }
grep -q "nowhere: not a folder" "$work/err" || { echo "FAIL: missing folder not reported"; failures=$((failures + 1)); }
"$cli" queue "$work/c/Garden Walk" >/dev/null 2>&1; check "queue with a folder" 2 $?

# Served until SIGTERM, which ends it after the folder at hand.
"$work/app/quillaby-cli" queue >"$work/out" 2>/dev/null &
server=$!
echo "$work/c/20240615 Seaside" >> "$work/app/queue.ini"
for _ in $(seq 600); do [ -s "$work/out" ] && break; sleep 0.1; done
kill -TERM $server
wait $server
check "queue ended by SIGTERM" 0 $?
[ "$(cat "$work/out")" = "$work/c/Album/20240615 Seaside.htm" ] || { echo "FAIL: queue printed:"; cat "$work/out"; failures=$((failures + 1)); }

exit $((failures > 0))
