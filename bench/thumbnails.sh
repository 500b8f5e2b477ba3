#!/usr/bin/env bash
# thumbnails.sh DATASET_DIR [REPS] -- times `quillaby-cli thumbnails` against the peer thumbnailers
# and the TurboJPEG decode-limit probe, on the same JPEGs, in the same run.
#
# Each repetition runs ours and one pass of the shared peer benchmark (peer-bench.sh, a subset of
# its variants) one after the other, the order swapped every repetition so neither side always
# runs on a warmer machine. Prints the median wall time per photo of each, its ratio to the
# decode limit (tj-scaled-2t: DCT-scaled decode on every core, nothing else), our peak RSS, and
# the PSNR of each tool's thumbnails against a Lanczos-3 reduction of the full decode.
#
# Env: QUILLABY_CLI       the CLI to time (default: build/app/quillaby-cli of this checkout)
#      BASELINE_CLI       another build of it, timed in the same repetitions as "baseline" (to
#                         see whether a change made thumbnails slower)
#      PROGRESSIVE=N      time progressive photos instead: copies of the first N JPEGs of the
#                         dataset (0: all) in libjpeg's default progression at quality 90, as
#                         `convert -interlace JPEG -quality 90` writes them; made once into
#                         PROGRESSIVE_DIR (default: DATASET_DIR-progressive)
#      PEER_BENCH_DIR     folder of peer-bench.sh and tjthumb.c (default: ../shared/bench beside
#                         the checkout)
#      PEERS              peer-bench variants to run (default below)
#      PSNR_EVERY=N       compare every Nth photo for the PSNR table (default 10; 0 skips it)
#      WORK=dir           scratch folder (default: mktemp)
set -uo pipefail

DS=$(readlink -f "${1:?usage: thumbnails.sh DATASET_DIR [REPS]}")
REPS=${2:-5}
REPO=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
CLI=${QUILLABY_CLI:-$REPO/build/app/quillaby-cli}
PEER_BENCH_DIR=${PEER_BENCH_DIR:-$REPO/../shared/bench}
PEERS=${PEERS:-"tj-scaled-2t tj-thumb-2t vips-P2 im-hint-P2 gm-hint-P2 pil-P2"}
PSNR_EVERY=${PSNR_EVERY:-10}
WORK=${WORK:-$(mktemp -d "${TMPDIR:-/tmp}/quillaby-bench.XXXXXX")}
export LC_ALL=C

[ -x "$CLI" ] || { echo "no CLI at $CLI (build it, or set QUILLABY_CLI)" >&2; exit 1; }
BASELINE_CLI=${BASELINE_CLI:-}
[ -z "$BASELINE_CLI" ] || [ -x "$BASELINE_CLI" ] || { echo "no CLI at $BASELINE_CLI" >&2; exit 1; }

if [ -n "${PROGRESSIVE:-}" ]; then
    PDIR=${PROGRESSIVE_DIR:-$DS-progressive}
    mkdir -p "$PDIR"
    mapfile -t SOURCES < <(cd "$DS" && ls | grep -E '\.jpg$' | sort)
    (( PROGRESSIVE > 0 )) && SOURCES=("${SOURCES[@]:0:PROGRESSIVE}")
    printf '%s\n' "${SOURCES[@]}" | while read -r f; do [ -s "$PDIR/$f" ] || echo "$f"; done |
        xargs -r -P 2 -I{} convert "$DS/{}" -interlace JPEG -quality 90 "$PDIR/{}"
    DS=$(readlink -f "$PDIR")
fi
[ -f "$PEER_BENCH_DIR/peer-bench.sh" ] || { echo "no peer-bench.sh in $PEER_BENCH_DIR (set PEER_BENCH_DIR)" >&2; exit 1; }

# The CLI writes into ALBUM/index/ and the index image into ALBUM/../Album/img/, so it works on a
# folder of links to the dataset's JPEGs (the same files the peers read).
ALBUM="$WORK/collection/photos"
mkdir -p "$ALBUM"
mapfile -t FILES < <(cd "$DS" && ls | grep -E '\.jpg$' | sort)
NF=${#FILES[@]}
[ "$NF" -gt 0 ] || { echo "no *.jpg in $DS" >&2; exit 1; }
for f in "${FILES[@]}"; do ln -sf "$DS/$f" "$ALBUM/$f"; done
cat "$DS"/*.jpg >/dev/null

RES="$WORK/results.txt"
: >"$RES"
run_cli() {  # rep name cli
    rm -rf "$ALBUM/index" "$WORK/collection/Album"
    local t0 t1 u s m rc
    t0=$(date +%s%N)
    /usr/bin/time -f "%U %S %M" -o "$WORK/time.txt" "$3" thumbnails --quiet "$ALBUM" >"$WORK/ours.log" 2>&1
    rc=$?
    t1=$(date +%s%N)
    read -r u s m < <(tail -1 "$WORK/time.txt")
    echo "$2 $1 $(( (t1 - t0) / 1000 )) $u $s $m $(ls "$ALBUM/index" | wc -l) $rc" >>"$RES"
    [ "$rc" = 0 ] || echo "# $2 rep $1 exit $rc: $(tail -2 "$WORK/ours.log" | tr '\n' ' ')" >&2
}
run_ours() {  # rep; with a baseline, the two take turns at going first
    if [ -n "$BASELINE_CLI" ] && (( $1 % 2 )); then run_cli "$1" baseline "$BASELINE_CLI"; fi
    run_cli "$1" quillaby "$CLI"
    if [ -n "$BASELINE_CLI" ] && ! (( $1 % 2 )); then run_cli "$1" baseline "$BASELINE_CLI"; fi
}
run_peers() {  # rep
    WORK="$WORK/peers" VARIANTS="$PEERS" bash "$PEER_BENCH_DIR/peer-bench.sh" "$DS" 1 \
        >"$WORK/peers.log" 2>&1
    awk -v r="$1" '{ $2 = r; print }' "$WORK/peers/results.txt" >>"$RES"
}

for r in $(seq 1 "$REPS"); do
    if (( r % 2 )); then run_ours "$r"; run_peers "$r"; else run_peers "$r"; run_ours "$r"; fi
    echo "# rep $r/$REPS done" >&2
done

median() { sort -g | awk '{a[NR]=$1} END{ if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2 }'; }
ms_per_photo() { awk -v n="$1" '$1==n{print $3/1000/'"$NF"'}' "$RES" | median; }
LIMIT=$(ms_per_photo tj-scaled-2t)
echo "# dataset: $DS ($NF jpg); reps=$REPS; host: $(nproc) cpu"
echo "# limit = tj-scaled-2t (DCT-scaled decode on every core, no resize, no encode)"
printf '%-14s %9s %9s %9s %9s %7s\n' variant ms/photo x_limit cpu_s rss_MB outputs
for n in quillaby ${BASELINE_CLI:+baseline} $PEERS; do
    ms=$(ms_per_photo "$n")
    [ -n "$ms" ] || continue
    cpu=$(awk -v n="$n" '$1==n{print $4+$5}' "$RES" | median)
    rss=$(awk -v n="$n" '$1==n && $6>m{m=$6} END{print m/1024}' "$RES")
    outs=$(awk -v n="$n" '$1==n{print $7}' "$RES" | sort -n | head -1)
    awk -v n="$n" -v ms="$ms" -v lim="${LIMIT:-0}" -v cpu="$cpu" -v rss="$rss" -v o="$outs" -v nf="$NF" \
        'BEGIN{ x = lim > 0 ? sprintf("%.3f", ms / lim) : "-";
                printf "%-14s %9.2f %9s %9.2f %9.0f %7s\n", n, ms, x, cpu, rss, o "/" nf }'
done
echo "# ms/photo = median wall time / photos; rss = largest peak over the reps; raw: $RES"

# ---------- quality: PSNR against a Lanczos-3 reduction of the full, upright decode ----------
(( PSNR_EVERY > 0 )) || exit 0
VARIANTS_Q="tj-thumb-2t vips-P2 im-hint-P2 gm-hint-P2 pil-P2"
WORK="$WORK/peers" VARIANTS="$VARIANTS_Q" KEEP=1 bash "$PEER_BENCH_DIR/peer-bench.sh" "$DS" 1 >"$WORK/peers-keep.log" 2>&1
run_cli 0 quillaby "$CLI" >/dev/null
Q="$WORK/quality"
mkdir -p "$Q"
psnr() {  # a.jpg b.v -> dB
    vips subtract "$1" "$2" "$Q/d.v" && vips multiply "$Q/d.v" "$Q/d.v" "$Q/sq.v" &&
        vips avg "$Q/sq.v" | awk '{ if ($1 > 0) printf "%.2f", 10 * log(255 * 255 / $1) / log(10); else print "inf" }'
}
declare -A SUM COUNT
for ((i = 0; i < NF; i += PSNR_EVERY)); do
    f=${FILES[$i]}
    stem=${f%.*}
    vips autorot "$DS/$f" "$Q/full.v" || continue
    [ "$(vipsheader -f bands "$Q/full.v")" = 3 ] || continue  # CMYK and grey: no plain reference
    W=$(vipsheader -f width "$Q/full.v"); H=$(vipsheader -f height "$Q/full.v")
    for n in quillaby $VARIANTS_Q; do
        if [ "$n" = quillaby ]; then out="$ALBUM/index/$stem.jpg"; else out="$WORK/peers/out/$n/$stem.jpg"; fi
        [ -f "$out" ] || continue
        w=$(vipsheader -f width "$out"); h=$(vipsheader -f height "$out")
        vips reduce "$Q/full.v" "$Q/ref.v" "$(awk -v a="$W" -v b="$w" 'BEGIN{print a/b}')" \
            "$(awk -v a="$H" -v b="$h" 'BEGIN{print a/b}')" --kernel lanczos3 || continue
        [ "$(vipsheader -f width "$Q/ref.v")x$(vipsheader -f height "$Q/ref.v")" = "${w}x${h}" ] || continue
        p=$(psnr "$out" "$Q/ref.v") || continue
        SUM[$n]=$(awk -v a="${SUM[$n]:-0}" -v b="$p" 'BEGIN{print a + b}')
        COUNT[$n]=$(( ${COUNT[$n]:-0} + 1 ))
    done
done
echo
echo "# PSNR against Lanczos-3 of the full decode (every ${PSNR_EVERY}th photo; higher is closer)"
for n in quillaby $VARIANTS_Q; do
    [ -n "${COUNT[$n]:-}" ] || continue
    awk -v n="$n" -v s="${SUM[$n]}" -v c="${COUNT[$n]}" 'BEGIN{ printf "%-14s %6.2f dB  (%d photos)\n", n, s / c, c }'
done
