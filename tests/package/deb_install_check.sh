#!/usr/bin/env bash
# Installs a Quillaby .deb into a clean Debian chroot and makes an album there as a user whose
# home holds the settings: the package's dependencies, its layout under /usr and the settings
# folder of a system install, checked where nothing of the build machine can help.
#   deb_install_check.sh DEB [CHROOT]
# Needs root, debootstrap and the network (deb.debian.org). Without CHROOT a minbase bookworm
# chroot is made in a temporary folder and removed afterwards; a given CHROOT is reused and kept.
set -uo pipefail
deb=$(realpath "$1")
samples=$(realpath "$(dirname "$0")/../../samples/collection")
chroot=${2:-}
made=0
if [ -z "$chroot" ]; then
    chroot=$(mktemp -d /var/tmp/quillaby-chroot-XXXXXX)
    chmod 755 "$chroot"  # mktemp's 0700 would keep the chroot's users out of its root
    made=1
    debootstrap --variant=minbase bookworm "$chroot" http://deb.debian.org/debian >/dev/null || exit 1
fi
cleanup() {
    umount "$chroot/proc" 2>/dev/null
    [ "$made" = 1 ] && rm -rf "$chroot"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp /etc/resolv.conf "$chroot/etc/resolv.conf"
mount -t proc proc "$chroot/proc"
chroot "$chroot" id ann >/dev/null 2>&1 || chroot "$chroot" useradd -m -s /bin/bash ann
cp "$deb" "$chroot/tmp/"
chroot "$chroot" apt-get update -qq >/dev/null
DEBIAN_FRONTEND=noninteractive chroot "$chroot" apt-get install -y -qq "/tmp/$(basename "$deb")" \
    >"$chroot/tmp/apt.log" 2>&1 || { cat "$chroot/tmp/apt.log"; fail "apt-get install"; exit 1; }

for path in /usr/bin/quillaby /usr/bin/quillaby-cli /usr/lib/quillaby/quillaby /usr/lib/quillaby/quillaby-cli \
            /usr/lib/quillaby/HTML/~Default.htm /usr/lib/quillaby/Skins/~Default/mainfrm@2x.bmp \
            /usr/share/applications/quillaby.desktop /usr/share/icons/hicolor/256x256/apps/quillaby.png \
            /usr/share/metainfo/quillaby.metainfo.xml /usr/share/doc/quillaby/copyright; do
    [ -e "$chroot$path" ] || fail "$path not installed"
done

# The user's settings: thumbnails of 120 pixels instead of the default.
home="$chroot/home/ann"
rm -rf "$home/.config/quillaby" "$home/Photos"
mkdir -p "$home/.config/quillaby" "$home/Photos"
printf 'Quillaby Initialisation File\r\n\r\n\r\n 0 \r\n 0 \r\n 120 \r\n' >"$home/.config/quillaby/quillaby.ini"
cp -r "$samples/Garden Walk" "$home/Photos/"
chroot "$chroot" chown -R ann:ann /home/ann
chroot "$chroot" su - ann -c 'quillaby-cli album "$HOME/Photos/Garden Walk"' >"$chroot/tmp/cli.log" 2>&1 ||
    fail "quillaby-cli album: $(cat "$chroot/tmp/cli.log")"
cat "$chroot/tmp/cli.log"
[ -f "$home/Photos/Album/Garden Walk.htm" ] || fail "no album page"
[ -f "$home/Photos/Album/index.htm" ] || fail "no album index page"
thumb=$(find "$home/Photos/Garden Walk/index" -name '*.jpg' | head -1)
if [ -n "$thumb" ] && command -v identify >/dev/null; then
    size=$(identify -format '%w %h' "$thumb")
    largest=$(tr ' ' '\n' <<<"$size" | sort -n | tail -1)
    [ "$largest" = 120 ] || fail "thumbnail is $size, not 120 pixels on its longer side (settings not read)"
    echo "thumbnail $(basename "$thumb"): $size"
else
    fail "no thumbnail written"
fi
# The queue file of a system install is the user's too.
cp -r "$samples/20240615 Seaside" "$home/Photos/"
chroot "$chroot" chown -R ann:ann /home/ann
chroot "$chroot" su - ann -c 'echo "$HOME/Photos/20240615 Seaside" >> "$HOME/.config/quillaby/queue.ini" &&
    quillaby-cli queue --once' >"$chroot/tmp/queue.log" 2>&1 || fail "quillaby-cli queue: $(cat "$chroot/tmp/queue.log")"
cat "$chroot/tmp/queue.log"
[ -f "$home/Photos/Album/20240615 Seaside.htm" ] || fail "the queued folder has no album page"
# Nothing of the user's is written into the application folder.
extra=$(find "$chroot/usr/lib/quillaby" -newer "$chroot/tmp/apt.log" | head -3)
[ -z "$extra" ] || fail "written into /usr/lib/quillaby: $extra"
echo "$((failures)) failure(s)"
exit $((failures > 0))
