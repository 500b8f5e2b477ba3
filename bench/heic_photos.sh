# Sourced by the bench scripts: make_heic_photos DIR makes two different 12 MP photo-like pictures
# (smooth fractal colour with grain) in DIR as p0.png and p1.png, each encoded as HEIC with a
# 320-pixel embedded thumbnail, as phones write them (with-V.heic), and without one
# (without-V.heic). x265's fastest preset: the files decode like any other HEVC stills, and are
# made in seconds. Photos made before are kept.
make_heic_photos() {
    local dir=$1 v
    for v in 0 1; do
        [ -f "$dir/with-$v.heic" ] && continue
        convert -seed $((v + 7)) -size 1008x756 plasma:fractal -resize 4032x3024\! \
            -attenuate 0.2 +noise Gaussian -depth 8 "$dir/p$v.png"
        heif-enc -q 50 -p preset=ultrafast -t 320 -o "$dir/with-$v.heic" "$dir/p$v.png" >/dev/null
        heif-enc -q 50 -p preset=ultrafast -o "$dir/without-$v.heic" "$dir/p$v.png" >/dev/null
    done
}
