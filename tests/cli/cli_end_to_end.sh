#!/usr/bin/env bash
# quillaby-cli as a user runs it: exit statuses, what it writes, and that one bad folder or picture
# does not stop the others.
set -uo pipefail
source "$(dirname "$0")/private_app.sh"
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
"$cli" --photos-per-row 30 --albums-per-row 30 --help >/dev/null; check "30 per row" 0 $?
"$cli" --photos-per-row 0 --help >/dev/null 2>&1; check "no photos per row" 2 $?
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

# A photo cut short still gets a thumbnail, of what could be read: one warning, and success.
mkdir -p "$work/d/Cut"
whole=$(ls "$samples/Garden Walk/"*.jpg | head -1)
head -c $(( $(stat -c %s "$whole") / 2 )) "$whole" > "$work/d/Cut/cut.jpg"
"$cli" --quiet thumbnails "$work/d/Cut" 2>"$work/err"
check "folder with a photo cut short" 0 $?
expect_file "$work/d/Cut/index/cut.jpg"
[ "$(grep -c "cut.jpg" "$work/err")" = 1 ] && grep -q "cut.jpg: damaged: the picture ends early" "$work/err" ||
    { echo "FAIL: cut photo not warned about once:"; cat "$work/err"; failures=$((failures + 1)); }

# A missing folder fails alone; the next folder is still made.
"$cli" --quiet thumbnails "$work/c/nowhere" "$work/c/20240615 Seaside" 2>/dev/null
check "missing folder among good ones" 1 $?
expect_file "$work/c/20240615 Seaside/index/IMG_0001.jpg"

"$cli" --quiet index "$work/c/Garden Walk"; check "index" 0 $?
grep -q "Garden Walk.htm" "$work/c/Album/index.htm" || { echo "FAIL: index lacks an album"; failures=$((failures + 1)); }

# The longest names Linux allows: a 250-byte folder gets its page, a 250-byte photo its thumbnail.
long_folder=$(printf 'f%.0s' $(seq 250))
long_photo=$(printf 'p%.0s' $(seq 246)).jpg
mkdir -p "$work/long/$long_folder"
cp "$work/c/Garden Walk/garden-1.jpg" "$work/long/$long_folder/$long_photo"
"$cli" --quiet album "$work/long/$long_folder" 2>"$work/err"; check "250-byte names" 0 $?
expect_file "$work/long/Album/$long_folder.htm"
expect_file "$work/long/$long_folder/index/$long_photo"

# A description typed over several lines keeps them as <br>; a message written for a message box
# (its lines broken by CR) is printed with line breaks.
mkdir -p "$work/d/Trip" "$work/d/Empty"
cp "$work/c/Garden Walk/garden-1.jpg" "$work/d/Trip/"
"$cli" --quiet --description $'Day one\nDay two' album "$work/d/Trip" 2>/dev/null; check "description" 0 $?
grep -q 'Day one<br>Day two' "$work/d/Album/Trip.htm" || { echo "FAIL: description lines"; failures=$((failures + 1)); }
"$cli" --quiet album "$work/d/Empty" 2>"$work/err"
if grep -q $'\r' "$work/err" || ! grep -q '^Please select' "$work/err"; then
    echo "FAIL: message lines:"; cat -A "$work/err"; failures=$((failures + 1))
fi

# The top folder of a mounted file system has no collection: thumbnails and album agree, and
# nothing is written outside it. Needs a mount (root in a namespace that allows it).
mkdir -p "$work/mnt"
if mount -t tmpfs none "$work/mnt" 2>/dev/null; then
    cp "$work/c/Garden Walk/garden-1.jpg" "$work/mnt/"
    for command in thumbnails album; do
        "$cli" --quiet "$command" "$work/mnt" 2>"$work/err"; status=$?
        check "$command at a mount's top" 1 $status
        grep -q "inside another folder" "$work/err" || { echo "FAIL: $command at a mount's top:"; cat "$work/err"; failures=$((failures + 1)); }
    done
    [ -e "$work/Album" ] && { echo "FAIL: wrote beside the mount"; failures=$((failures + 1)); }
    umount "$work/mnt"
else
    echo "note: no tmpfs mount here; the mount-top case was not run"
fi
# --update makes only what is not current; the summary says how many were made and kept. A copy of
# the application folder holds a settings file of its own.
expect_line() {  # expect_line DESCRIPTION LINE FILE
    grep -qxF "$2" "$3" || { echo "FAIL: $1: no line \"$2\" in: $(cat "$3")"; failures=$((failures + 1)); }
}
app="$work/app"
ucli=$(private_app "$cli" "$app")
seaside="$work/c/20240615 Seaside"
before=$(stat -c %i.%Y "$seaside/index/IMG_0001.jpg")
"$ucli" --update thumbnails "$seaside" >"$work/out" 2>&1; check "update, nothing changed" 0 $?
expect_line "update, nothing changed" "0 thumbnails made, 5 kept" "$work/out"
[ "$before" = "$(stat -c %i.%Y "$seaside/index/IMG_0001.jpg")" ] || { echo "FAIL: a current thumbnail was rewritten"; failures=$((failures + 1)); }
printf 'Quillaby Initialisation File\r\n\r\n\r\n 0 \r\n 0 \r\n 120 \r\n' >"$app/quillaby.ini"
"$ucli" --update album "$seaside" >"$work/out" 2>&1; check "update, size from the settings file" 0 $?
expect_line "update, size from the settings file" "5 thumbnails made, 0 kept" "$work/out"
"$ucli" --update album "$seaside" >"$work/out" 2>&1
expect_line "update after the size change" "0 thumbnails made, 5 kept" "$work/out"
"$ucli" --thumbnail-size 100 --update thumbnails "$seaside" >"$work/out" 2>&1
expect_line "update, size from the command line" "5 thumbnails made, 0 kept" "$work/out"
"$ucli" --update index "$seaside" >/dev/null 2>&1; check "update with index" 2 $?
grep -q "byte for byte" <<<"$("$cli" --help)" || { echo "FAIL: help does not explain --update"; failures=$((failures + 1)); }

# A folder named index would write its page over the index page: refused, nothing made.
mkdir -p "$work/e/INDEX"
cp "$work/c/Garden Walk/garden-1.jpg" "$work/e/INDEX/"
"$cli" --quiet album "$work/e/INDEX" 2>"$work/err"; check "folder named index" 1 $?
grep -q 'cannot be made into an album' "$work/err" || { echo "FAIL: folder named index:"; cat "$work/err"; failures=$((failures + 1)); }
[ "$(ls -A "$work/e")" = "INDEX" ] && [ "$(ls -A "$work/e/INDEX")" = "garden-1.jpg" ] ||
    { echo "FAIL: folder named index: wrote $(find "$work/e")"; failures=$((failures + 1)); }

# An index image that cannot be written is a failed picture.
rm -f "$work/c/Album/img/Garden Walk.jpg"
mkdir "$work/c/Album/img/Garden Walk.jpg"  # a folder where the picture should go
"$cli" --quiet thumbnails "$work/c/Garden Walk" 2>"$work/err"; check "index image not written" 1 $?
grep -q 'Failed to save to JPG' "$work/err" || { echo "FAIL: index image not written:"; cat "$work/err"; failures=$((failures + 1)); }

# A movie no browser plays is said once, at the end of the folder's output.
mkdir -p "$work/f/Phone"
cp "$(dirname "$0")/../data/hevc-aac.mov" "$work/f/Phone/clip.mov"
cp "$work/c/Garden Walk/garden-1.jpg" "$work/f/Phone/"
"$cli" --quiet album "$work/f/Phone" 2>"$work/err"; check "movie only outside a browser" 0 $?
[ "$(grep -c 'only outside a browser' "$work/err")" = 1 ] && tail -1 "$work/err" | grep -q 'only outside a browser' ||
    { echo "FAIL: movie only outside a browser:"; cat "$work/err"; failures=$((failures + 1)); }

# The queue file of the program's own folder: a private copy of the folder, so the build's stays
# untouched. --once serves what is queued, a line per folder, and ends.
qcli=$(private_app "$cli" "$work/qapp")
rm -rf "$work/c/Album"
printf '%s\n' "$work/c/Garden Walk" "" "$work/c/nowhere" > "$work/qapp/queue.ini"
printf '%s\r\n' "$work/c/20240615 Seaside" >> "$work/qapp/queue.ini"
"$qcli" queue --once >"$work/out" 2>"$work/err"
check "queue --once with a missing folder" 1 $?
[ -e "$work/qapp/queue.ini" ] && { echo "FAIL: queue file left"; failures=$((failures + 1)); }
[ "$(cat "$work/out")" = "$work/c/Album/Garden Walk.htm
$work/c/Album/20240615 Seaside.htm" ] || { echo "FAIL: queue --once printed:"; cat "$work/out"; failures=$((failures + 1)); }
grep -q "nowhere: not a folder" "$work/err" || { echo "FAIL: missing folder not reported"; failures=$((failures + 1)); }
"$cli" queue "$work/c/Garden Walk" >/dev/null 2>&1; check "queue with a folder" 2 $?

# Served until SIGTERM, which ends it after the folder at hand.
"$qcli" queue >"$work/out" 2>/dev/null &
server=$!
echo "$work/c/20240615 Seaside" >> "$work/qapp/queue.ini"
for _ in $(seq 600); do [ -s "$work/out" ] && break; sleep 0.1; done
kill -TERM $server
wait $server
check "queue ended by SIGTERM" 0 $?
[ "$(cat "$work/out")" = "$work/c/Album/20240615 Seaside.htm" ] || { echo "FAIL: queue printed:"; cat "$work/out"; failures=$((failures + 1)); }

# queue --update keeps what is current, as album --update does.
echo "$work/c/20240615 Seaside" > "$work/qapp/queue.ini"
"$qcli" --update queue --once >"$work/out" 2>&1; check "queue --update" 0 $?
expect_line "queue --update" "0 thumbnails made, 5 kept" "$work/out"

# Without --update the queue keeps what is current all the same; --remake makes every thumbnail.
stamps() { stat -c '%n %y' "$work/c/20240615 Seaside/index/"*.jpg | md5sum; }
before=$(stamps)
echo "$work/c/20240615 Seaside" > "$work/qapp/queue.ini"
"$qcli" queue --once >/dev/null 2>&1; check "queue keeps what is current" 0 $?
[ "$(stamps)" = "$before" ] || { echo "FAIL: queue remade current thumbnails"; failures=$((failures + 1)); }
echo "$work/c/20240615 Seaside" > "$work/qapp/queue.ini"
"$qcli" queue --remake --once >/dev/null 2>&1; check "queue --remake" 0 $?
[ "$(stamps)" != "$before" ] || { echo "FAIL: queue --remake kept the thumbnails"; failures=$((failures + 1)); }
"$cli" --remake album "$work/c/Garden Walk" >/dev/null 2>&1; check "--remake outside queue" 2 $?

exit $((failures > 0))
