#!/usr/bin/env bash
# Queue faults end to end, through quillaby-cli queue: a file system without unnamed files (FAT
# through FUSE), a full disk, a server killed during an album (its line is taken again once, then
# dropped; let go once made), a stop during an album, a writer that keeps queue.ini open, control
# characters (in a queued line and in a held one), a TAB in a folder's name and a linked queue
# file. Cases that need FUSE are skipped with the reason printed.
#   cli_queue_faults.sh QUILLABY_CLI
set -uo pipefail
source "$(dirname "$0")/private_app.sh"
cli=$1
work=$(mktemp -d)
mounts=()
cleanup() {
    for m in "${mounts[@]}"; do fusermount -u "$m" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

photos() {  # photos FOLDER COUNT
    mkdir -p "$1"
    for i in $(seq -w "$2"); do cp "$(dirname "$cli")/noimage.jpg" "$1/photo $i.jpg"; done
}
mkdir -p "$work/c"
for f in One Two Three; do photos "$work/c/$f" 1; done

# Mounts a FAT image of SIZE kilobytes at DIR; false (with the reason on stdout) when it cannot.
fat_mount() {  # fat_mount DIR SIZE
    [ -c /dev/fuse ] || { echo "no /dev/fuse"; return 1; }
    command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null || { echo "no fusefat or mkfs.fat"; return 1; }
    mkfs.fat -C "$1.img" "$2" >/dev/null 2>&1 || { echo "mkfs.fat failed"; return 1; }
    mkdir -p "$1"
    fusefat -o rw+ "$1.img" "$1" >/dev/null 2>&1 || { echo "fusefat cannot mount here"; return 1; }
    mounts+=("$1")
}

# --- FAT: no unnamed temporary files; every line served once, in order, and --once ends.
if fat_mount "$work/fat" 65536 >"$work/reason"; then
    fcli=$(private_app "$cli" "$work/fat/app")
    printf '%s\r\n' "$work/c/One" "$work/c/Two" "$work/c/Three" >"$work/fat/app/queue.ini"
    timeout 60 "$fcli" queue --once >"$work/out" 2>"$work/err"
    [ $? = 0 ] || fail "FAT: queue --once: $(cat "$work/err")"
    [ "$(cat "$work/out")" = "$work/c/Album/One.htm
$work/c/Album/Two.htm
$work/c/Album/Three.htm" ] || fail "FAT: served: $(cat "$work/out")"
    [ -e "$work/fat/app/queue.ini" ] && fail "FAT: queue file left"

    # --- A full disk: the take cannot be recorded; said once, nothing made, --once ends.
    printf '%s\r\n' "$work/c/One" "$work/c/Two" >"$work/fat/app/queue.ini"
    dd if=/dev/zero of="$work/fat/fill" bs=64k 2>/dev/null
    rm -f "$work/c/Album/One.htm"
    timeout 60 "$fcli" queue --once >"$work/out" 2>"$work/err"
    status=$?
    [ $status = 1 ] || fail "full disk: status $status"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "full disk: said $(cat "$work/err")"
    [ -s "$work/out" ] && fail "full disk: made $(cat "$work/out")"
    rm -f "$work/fat/fill"
    timeout 60 "$fcli" queue --once >"$work/out" 2>"$work/err" || fail "after the full disk: $(cat "$work/err")"
    [ "$(wc -l <"$work/out")" = 2 ] || fail "after the full disk: served $(cat "$work/out")"
else
    echo "SKIP: FAT and full-disk cases: $(cat "$work/reason")"
fi

# --- A read-only application folder: its writable queue.ini is not served, said once.
app="$work/app"
qcli=$(private_app "$cli" "$app")
if [ "$(id -u)" != 0 ]; then
    printf '%s\r\n' "$work/c/One" >"$app/queue.ini"
    : >"$app/queue.ini.lock"
    chmod 555 "$app"
    timeout 60 "$qcli" queue --once >"$work/out" 2>"$work/err"
    status=$?
    chmod 755 "$app"
    [ $status = 1 ] && [ ! -s "$work/out" ] || fail "read-only folder: status $status, made $(cat "$work/out")"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "read-only folder: said $(cat "$work/err")"
    rm -f "$app/queue.ini"
else
    echo "SKIP: read-only application folder: root writes anyway"
fi

# --- Killed during an album: the next server makes it; killed twice, it is dropped with a message.
photos "$work/c/Long" 300
kill_during_album() {
    rm -rf "$work/c/Long/index"
    printf '%s\r\n' "$work/c/Long" >>"$app/queue.ini"
    "$qcli" --quiet queue >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 600); do [ -n "$(ls "$work/c/Long/index" 2>/dev/null)" ] && break; sleep 0.05; done
    kill -9 $pid
    wait $pid 2>/dev/null
}
kill_during_album
timeout 120 "$qcli" queue --once >"$work/out" 2>"$work/err"
[ "$(cat "$work/out")" = "$work/c/Album/Long.htm" ] || fail "after a kill: made $(cat "$work/out") $(cat "$work/err")"
# A server that makes a line left held lets it go when the album ends: killed later, nothing is dropped.
kill_during_album
"$qcli" queue >"$work/out" 2>/dev/null &
pid=$!
for _ in $(seq 1200); do [ -s "$work/out" ] && ! ls "$app"/queue.ini.held-* >/dev/null 2>&1 && break; sleep 0.05; done
kill -9 $pid
wait $pid 2>/dev/null
[ "$(cat "$work/out")" = "$work/c/Album/Long.htm" ] || fail "a line left held: made $(cat "$work/out")"
ls "$app"/queue.ini.held-* >/dev/null 2>&1 && fail "a line left held: still held after its album"
timeout 60 "$qcli" queue --once >"$work/out" 2>"$work/err"
[ $? = 0 ] && [ ! -s "$work/err" ] || fail "a line left held, its server killed after the album: $(cat "$work/err")"
kill_during_album
rm -rf "$work/c/Long/index"
"$qcli" --quiet queue >/dev/null 2>&1 &
pid=$!
for _ in $(seq 600); do [ -n "$(ls "$work/c/Long/index" 2>/dev/null)" ] && break; sleep 0.05; done
kill -9 $pid
wait $pid 2>/dev/null
timeout 120 "$qcli" queue --once >"$work/out" 2>"$work/err"
grep -q "dropped \"$work/c/Long\"" "$work/err" || fail "killed twice: said $(cat "$work/err")"
[ -s "$work/out" ] && fail "killed twice: made $(cat "$work/out")"

# --- SIGTERM during an album: ends after the current photo; the line waits for the next server.
rm -rf "$work/c/Long/index" "$work/c/Album/Long.htm"
printf '%s\r\n' "$work/c/Long" >"$app/queue.ini"
"$qcli" --quiet queue >/dev/null 2>&1 &
pid=$!
for _ in $(seq 600); do [ -n "$(ls "$work/c/Long/index" 2>/dev/null)" ] && break; sleep 0.05; done
kill -TERM $pid
wait $pid
[ -e "$work/c/Album/Long.htm" ] && fail "SIGTERM: the album was finished first"
timeout 120 "$qcli" queue --once >"$work/out" 2>"$work/err"
[ "$(cat "$work/out")" = "$work/c/Album/Long.htm" ] || fail "after SIGTERM: made $(cat "$work/out")"

# --- A writer that keeps queue.ini open while a server takes its lines: all 20 arrive, in order.
for i in $(seq 20); do mkdir -p "$work/c/Empty$i"; done
"$qcli" queue >/dev/null 2>"$work/err" &
pid=$!
(for i in $(seq 20); do printf '%s\r\n' "$work/c/Empty$i"; sleep 0.1; done) >>"$app/queue.ini"
for _ in $(seq 200); do [ "$(grep -c 'No images' "$work/err")" -ge 20 ] && break; sleep 0.05; done
kill -TERM $pid
wait $pid
[ "$(grep -o "$work/c/Empty[0-9]*: No images" "$work/err" | grep -o 'Empty[0-9]*' | tr '\n' ' ')" = \
  "$(for i in $(seq 20); do printf 'Empty%s ' "$i"; done)" ] || fail "held-open writer: served $(cat "$work/err")"

# --- Control characters and a linked queue file: refused with a message; nothing else is touched.
# A TAB may be part of a folder's name: served.
tab=$'Tab\tDay'
photos "$work/c/$tab" 1
printf '\0\r\n%s\0/x\r\n%s\r\n%s\r\n' "$work/c" "$work/c/One" "$work/c/$tab" >"$app/queue.ini"
timeout 60 "$qcli" queue --once >"$work/out" 2>"$work/err"
[ "$(grep -c 'control character' "$work/err")" = 2 ] || fail "NUL lines: said $(cat "$work/err")"
[ "$(cat "$work/out")" = "$work/c/Album/One.htm
$work/c/Album/$tab.htm" ] || fail "NUL and TAB lines: made $(cat "$work/out")"
[ -e "$work/c/Album/$tab.htm" ] || fail "TAB line: no album page"
[ -e "$(pwd)/Album" ] && fail "NUL line: made an album in the working folder"
# A held line planted beside the queue file is refused as a queue line would be, shown escaped.
printf '1 0 0 0\n%s\033]0;TITLE\007' "$work/c/One" >"$app/queue.ini.held-planted"
timeout 60 "$qcli" queue --once >"$work/out" 2>"$work/err"
[ $? = 1 ] && grep -q 'x1b]0;TITLE' "$work/err" && ! grep -q $'\033' "$work/err" ||
    fail "planted held line: said $(cat "$work/err")"
[ -s "$work/out" ] && fail "planted held line: made $(cat "$work/out")"
[ -e "$app/queue.ini.held-planted" ] && fail "planted held line: its record stays"
echo "/private/line" >"$work/secret"
ln -s "$work/secret" "$app/queue.ini"
timeout 60 "$qcli" queue --once >"$work/out" 2>"$work/err"
[ $? = 1 ] && grep -q "symbolic link" "$work/err" && ! grep -q private "$work/err" ||
    fail "linked queue file: said $(cat "$work/err")"
[ "$(cat "$work/secret")" = "/private/line" ] || fail "linked queue file: its target changed"

exit $((failures > 0))
