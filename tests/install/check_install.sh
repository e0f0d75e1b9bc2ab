#!/bin/bash
# Checks of what the build installs; run by CTest (tests/install/CMakeLists.txt).
#   check_install.sh desktop BUILD             the desktop entry passes desktop-file-validate
#   check_install.sh metainfo BUILD            the AppStream metadata passes appstreamcli validate
#   check_install.sh tree BUILD VERSION SIZES  `cmake --install` into a scratch prefix gives
#                                              every expected file, and the installed programs
#                                              and manual pages agree
set -u
mode=$1
build=$2
desktop=$build/org.cinelle.player.desktop
metainfo=$build/org.cinelle.player.metainfo.xml
source=$(cd "$(dirname "$0")/../.." && pwd)
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The value of KEY in the desktop entry.
entry_value() {
    sed -n "s/^$1=//p" "$desktop"
}

check_desktop() {
    local output
    if ! output=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$output" ]; then
        fail "desktop-file-validate: $output"
    fi
    # The file manager hands over local files; the player takes several at once.
    [ "$(entry_value Exec)" = "cinelle %F" ] || fail "Exec is '$(entry_value Exec)'"
    [ "$(entry_value Icon)" = "org.cinelle.player" ] || fail "Icon is '$(entry_value Icon)'"
    local types
    types=$(entry_value MimeType)
    for type in video/mp4 video/x-matroska video/x-msvideo; do
        [[ ";$types" == *";$type;"* ]] || fail "MimeType lacks $type: $types"
    done
}

check_metainfo() {
    local output
    if ! output=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1); then
        fail "appstreamcli validate: $output"
    fi
    # The metadata offers the player for the same types the desktop entry does.
    local desktop_types metainfo_types
    desktop_types=$(entry_value MimeType | tr ';' '\n' | sed '/^$/d' | sort)
    metainfo_types=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo" | sort)
    [ -n "$metainfo_types" ] || fail "no mediatype in $metainfo"
    [ "$desktop_types" = "$metainfo_types" ] ||
        fail "media types differ from the desktop entry's: $(diff <(echo "$desktop_types") <(echo "$metainfo_types") | tr '\n' ' ')"
}

# Every long option in the usage text PROGRAM --help prints is described in its manual page.
check_man_options() {
    local program=$1 page=$2 usage
    usage=$("$program" --help 2>&1) || fail "$program --help exits $?"
    for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$usage" | sort -u); do
        grep -q -- "$(sed 's/-/\\\\-/g' <<<"$option")" "$page" || fail "$page lacks $option"
    done
}

check_tree() {
    local version=$1 sizes=$2
    prefix=$(mktemp -d)
    trap 'rm -rf "$prefix" "$prefix.log"' EXIT
    if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
        fail "cmake --install: $(cat "$prefix.log")"
    fi
    rm -f "$prefix.log"
    local expected=(bin/cinelle bin/cinelle-subtool libexec/cinelle/cinelle-gl-probe
        share/applications/org.cinelle.player.desktop
        share/metainfo/org.cinelle.player.metainfo.xml
        share/icons/hicolor/scalable/apps/org.cinelle.player.svg
        share/man/man1/cinelle.1 share/man/man1/cinelle-subtool.1
        share/doc/cinelle/copyright)
    for size in $sizes; do
        expected+=("share/icons/hicolor/${size}x${size}/apps/org.cinelle.player.png")
    done
    for file in "${expected[@]}"; do
        [ -s "$prefix/$file" ] || fail "not installed: $file"
    done
    for size in $sizes; do
        local icon=$prefix/share/icons/hicolor/${size}x${size}/apps/org.cinelle.player.png
        [ -s "$icon" ] || continue
        # The PNG header's width and height (big-endian, bytes 16 to 23).
        local dimensions
        dimensions=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
        [ "$dimensions" = "${size}x${size}" ] || fail "$icon is $dimensions"
    done
    # Nothing beyond what the list names (no build tools, no tests).
    local extra
    extra=$(cd "$prefix" && find . -type f | sed 's:^\./::' | sort |
        grep -vxF -f <(printf '%s\n' "${expected[@]}"))
    [ -z "$extra" ] || fail "installed beyond the list: $extra"

    local printed
    printed=$("$prefix/bin/cinelle" --version 2>&1)
    [[ "$printed" == "cinelle $version "* ]] || fail "cinelle --version prints '$printed'"
    for page in cinelle cinelle-subtool; do
        local file=$prefix/share/man/man1/$page.1 warnings
        grep -q "^\.TH .*\"Cinelle $version\"" "$file" || fail "$page.1 does not name version $version"
        warnings=$(groff -man -ww -z "$file" 2>&1)
        [ -z "$warnings" ] || fail "groff warns about $page.1: $warnings"
        check_man_options "$prefix/bin/$page" "$file"
    done
    grep -q "$version" "$prefix/share/metainfo/org.cinelle.player.metainfo.xml" ||
        fail "the metadata does not name version $version"
    # One licence: the source's LICENSE, the metadata's and the package's copyright file.
    grep -qF "(SPDX: GPL-2.0-or-later)" "$source/LICENSE" && grep -q "GNU GENERAL PUBLIC LICENSE" "$source/LICENSE" ||
        fail "LICENSE is not GPL-2.0-or-later"
    grep -q "<project_license>GPL-2.0-or-later</project_license>" \
        "$prefix/share/metainfo/org.cinelle.player.metainfo.xml" || fail "the metadata names another licence"
    grep -qx "License: GPL-2+" "$prefix/share/doc/cinelle/copyright" || fail "the copyright file names another licence"
}

case $mode in
desktop) check_desktop ;;
metainfo) check_metainfo ;;
tree) check_tree "$3" "$4" ;;
*)
    echo "usage: check_install.sh desktop|metainfo|tree BUILD [VERSION SIZES]" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "ok: $mode"
