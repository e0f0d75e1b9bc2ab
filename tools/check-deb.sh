#!/bin/bash
# Builds the Debian package and installs it on a fresh, minimal Debian 12 (a debootstrap folder
# entered with chroot), with its dependencies resolved by apt, then runs the installed programs.
#
#   sudo tools/check-deb.sh [BUILD]      (BUILD: the configured build folder, default build/)
#
# Needs root, debootstrap and Debian's archive. The archive is the one this machine's apt uses
# (its bookworm entries in /etc/apt/sources.list and /etc/apt/sources.list.d/). The folder is
# made under ${TMPDIR:-/var/tmp} and removed at the end; CINELLE_KEEP_ROOT=1 keeps it.
# Takes several minutes, most of them downloading.
set -euo pipefail

source_root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$source_root/build}")
start=$SECONDS

step() { echo "== $* ($((SECONDS - start)) s)"; }
die() {
    echo "check-deb: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || die "run as root (debootstrap and chroot)"
command -v debootstrap >/dev/null || die "debootstrap is missing (Debian package debootstrap)"
[ -f "$build/CMakeCache.txt" ] || die "$build is not a configured build folder"

# "URI SUITE" for every enabled deb entry of Debian 12 with the main component, in the one-line
# format (sources.list, *.list) and the deb822 format (*.sources).
apt_entries() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$file" |
            awk '$1 == "deb" && $3 ~ /^bookworm(-updates|-security)?$/ && / main( |$)/ {print $2, $3}'
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'function flush() {
                 if (types ~ /(^| )deb( |$)/ && components ~ /(^| )main( |$)/ && enabled != "no") {
                     n = split(uris, u, " "); m = split(suites, s, " ")
                     for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
                         if (s[j] ~ /^bookworm(-updates|-security)?$/) print u[i], s[j]
                 }
                 types = uris = suites = components = enabled = ""
             }
             /^[ \t]*#/ { next }
             /^[ \t]*$/ { flush(); next }
             { key = tolower($1); sub(/^[^:]*:[ \t]*/, "") }
             key == "types:" { types = $0 } key == "uris:" { uris = $0 }
             key == "suites:" { suites = $0 } key == "components:" { components = $0 }
             key == "enabled:" { enabled = tolower($0) }
             END { flush() }' "$file"
    done
}
entries=$(apt_entries | sort -u)
mirror=$(awk '$2 == "bookworm" {print $1; exit}' <<<"$entries")
[ -n "$mirror" ] || die "no bookworm main entry in this machine's apt sources"

step "building the package in $build"
cmake --build "$build" -j4
rm -f "$build"/cinelle_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/cinelle_*.deb)
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

root=$(mktemp -d "${TMPDIR:-/var/tmp}/cinelle-deb-root.XXXXXX")
chmod 755 "$root"  # apt downloads as its own user, which must reach the folders inside
cleanup() {
    for mount in "$root/dev/pts" "$root/proc"; do
        mountpoint -q "$mount" && umount "$mount"
    done
    if [ "${CINELLE_KEEP_ROOT:-0}" = 1 ]; then
        echo "kept $root"
    else
        rm -rf --one-file-system "$root"
    fi
}
trap cleanup EXIT

step "debootstrap --variant=minbase bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
    die "debootstrap failed: $(tail -20 "$root.log")"
rm -f "$root.log"
awk '{print "deb", $1, $2, "main"}' <<<"$entries" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mkdir -p "$root/dev/pts" && mount -t devpts devpts "$root/dev/pts"
cp "$deb" "$root/tmp/"

step "apt-get install ./$(basename "$deb") in the fresh system"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    HOME=/root LANG=C.UTF-8 /bin/bash -euo pipefail -c '
    apt-get update -q >/dev/null
    cd /tmp && apt-get install -y -q "./$(ls cinelle_*.deb)" >/tmp/apt.log 2>&1 ||
        { tail -30 /tmp/apt.log; exit 1; }
    grep -E "^[0-9]+ upgraded" /tmp/apt.log || true
    echo "-- cinelle --version"; cinelle --version
    echo "-- cinelle-subtool --help"; cinelle-subtool --help
    echo "-- libraries"
    plugins=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || uname -m)-linux-gnu/qt6/plugins
    for file in /usr/bin/cinelle /usr/bin/cinelle-subtool $plugins/platforms/libqxcb.so; do
        [ -e "$file" ] || { echo "missing $file"; exit 1; }
        if ldd "$file" | grep "not found"; then echo "unresolved in $file"; exit 1; fi
    done
    echo "all resolved"
    # The whole player on Qt'"'"'s offscreen platform: it must load its plugins and libmpv and keep
    # running until it is stopped.
    echo "-- cinelle started with no screen, stopped after 5 s"
    status=0
    QT_QPA_PLATFORM=offscreen timeout 5 cinelle >/tmp/run.log 2>&1 || status=$?
    [ "$status" -eq 124 ] || { echo "cinelle ended with status $status:"; cat /tmp/run.log; exit 1; }
    echo "ran until stopped"
    echo "-- a font for Japanese subtitles"; fc-list :lang=ja family | head -1 | grep .
    echo "-- installed files"; dpkg -L cinelle | grep -E "^/usr/(bin|share/(applications|metainfo|man/man1|icons/hicolor/[^/]+/apps))/." | sort
'
step "the package installs and runs on a fresh Debian 12"
