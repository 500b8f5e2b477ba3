#!/usr/bin/env bash
# update.sh [PHOTOS] [BASE] [ADDED] -- times `quillaby-cli --update` re-runs beside full runs.
#
# Case 1: a folder of PHOTOS small photos (default 10000): a full `album` run, then `album
#         --update` and `thumbnails --update` with nothing changed.
# Case 2: a folder of BASE photos (default 2000) after a full run gets ADDED new photos (default
#         5): `album --update`, beside a full `album` run of a folder holding only the ADDED
#         photos (what making them costs on their own).
# Prints wall time, CPU time and peak RSS of each run, and the counts the update reported.
#
# The photos are copies of eight 320 x 240 JPEGs made with vips. Env: QUILLABY_CLI (default:
# build/app/quillaby-cli of this checkout), WORK (scratch folder, default: mktemp; removed at the
# end unless given).
set -euo pipefail

PHOTOS=${1:-10000}
BASE=${2:-2000}
ADDED=${3:-5}
REPO=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
CLI=${QUILLABY_CLI:-$REPO/build/app/quillaby-cli}
[ -x "$CLI" ] || { echo "no CLI at $CLI (build it, or set QUILLABY_CLI)" >&2; exit 1; }
if [ -n "${WORK:-}" ]; then mkdir -p "$WORK"; else
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillaby-update.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
fi
export LC_ALL=C

# Eight different small photos to copy from.
SEEDS="$WORK/seeds"
mkdir -p "$SEEDS"
for i in 1 2 3 4 5 6 7 8; do
    vips gaussnoise "$SEEDS/n.v" 320 240 --mean $((60 + 15 * i)) --sigma 40
    vips bandjoin "$SEEDS/n.v $SEEDS/n.v $SEEDS/n.v" "$SEEDS/rgb.v"
    vips cast "$SEEDS/rgb.v" "$SEEDS/seed$i.jpg[Q=85]" uchar
done
rm -f "$SEEDS"/*.v

# Photo n is a copy of seed n % 8 + 1; tee writes a seed into many of its copies at once.
fill() {  # fill FOLDER COUNT [FIRST]
    mkdir -p "$1"
    local first=${3:-1} seed n
    for seed in 1 2 3 4 5 6 7 8; do
        for ((n = first; n < first + $2; ++n)); do
            if (( n % 8 + 1 == seed )); then printf '%s/photo%05d.jpg\0' "$1" "$n"; fi
        done >"$WORK/names"
        xargs -0 -r -a "$WORK/names" sh -c 'tee "$@" <"$0" >/dev/null' "$SEEDS/seed$seed.jpg"
    done
}

# Runs the CLI with the given arguments; prints "label  wall_s  cpu_s  rss_MB  summary".
timed() {  # timed LABEL ARGS...
    local label=$1
    shift
    local t0 t1
    t0=$(date +%s%N)
    /usr/bin/time -f "%U %S %M" -o "$WORK/time.txt" "$CLI" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" ||
        { echo "$label: exit $? $(tail -2 "$WORK/err.txt")" >&2; exit 1; }
    t1=$(date +%s%N)
    read -r user sys rss <"$WORK/time.txt"
    awk -v l="$label" -v w="$(( (t1 - t0) / 1000000 ))" -v u="$user" -v s="$sys" -v m="$rss" \
        -v c="$(grep -E 'made, .* kept' "$WORK/out.txt" || true)" \
        'BEGIN { printf "%-36s %8.3f %8.2f %8.1f  %s\n", l, w / 1000, u + s, m / 1024, c }'
}

# Thumbnails written in the tick the photos were copied would count as older than them.
settle() { sync; sleep 0.1; }

echo "# $(nproc) cpu; $CLI"
printf '%-36s %8s %8s %8s  %s\n' run wall_s cpu_s rss_MB reported

ONE="$WORK/one/photos"
fill "$ONE" "$PHOTOS"
settle
timed "full album, $PHOTOS photos" --quiet album "$ONE"
timed "album --update, nothing changed" --update album "$ONE"
timed "thumbnails --update, nothing changed" --update thumbnails "$ONE"
rm -rf "$WORK/one"

TWO="$WORK/two/photos"
fill "$TWO" "$BASE"
settle
timed "full album, $BASE photos" --quiet album "$TWO"
fill "$TWO" "$ADDED" $((BASE + 1))
timed "album --update, $ADDED photos added" --update album "$TWO"
ALONE="$WORK/alone/photos"
fill "$ALONE" "$ADDED" $((BASE + 1))
timed "full album, the $ADDED photos alone" --quiet album "$ALONE"
