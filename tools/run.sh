#!/usr/bin/env bash
# Sets up, builds and starts the player: on the files given, or on the bundled demo clip
# (made on first use, with a subtitle file beside it). The set-up installs tools/packages.txt,
# which brings a font for Chinese, Japanese and Korean subtitles (fonts-noto-cjk).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" --player
if [ $# -eq 0 ]; then
    "$root/tools/make-demo.sh" "$root/demo"
    set -- "$root/demo/Cinelle Demo.mp4"
fi
exec "$root/build/cinelle" "$@"
