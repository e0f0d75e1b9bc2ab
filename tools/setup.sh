#!/usr/bin/env bash
# Installs what the build needs (Debian packages) and builds Cinelle into build/.
# Usage: tools/setup.sh [--player] [extra cmake arguments]
#   By default: the packages of tools/packages.txt and tools/packages-test.txt, and everything
#   (player, tools, tests, benchmarks). With --player: tools/packages.txt only and the player
#   alone (a build folder that was set up for the tests keeps them configured).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

player_only=false
if [ "${1:-}" = --player ]; then
    player_only=true
    shift
fi
lists=(tools/packages.txt)
$player_only || lists+=(tools/packages-test.txt)

mapfile -t packages < <(cat "${lists[@]}" | grep -v -E '^\s*(#|$)')
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if $player_only; then
    options=()
    [ -f build/CMakeCache.txt ] || options=(-DCINELLE_BUILD_TESTS=OFF -DCINELLE_BUILD_BENCH=OFF)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" "$@" >/dev/null
    cmake --build build --target cinelle
else
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCINELLE_BUILD_TESTS=ON \
        -DCINELLE_BUILD_BENCH=ON "$@" >/dev/null
    cmake --build build
fi
