#!/usr/bin/env bash
# Makes the demo movie and its subtitles in FOLDER (default demo/) when they are absent.
set -euo pipefail
dir=${1:-"$(cd "$(dirname "$0")/.." && pwd)/demo"}
mkdir -p "$dir"
movie="$dir/Cinelle Demo.mp4"
subs="$dir/Cinelle Demo.srt"
if [ ! -s "$movie" ]; then
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=30" \
        -f lavfi -i "sine=frequency=440:beep_factor=4:duration=30" \
        -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 50 -c:a aac -shortest "$movie"
fi
if [ ! -s "$subs" ]; then
    cat > "$subs" <<'SRT'
1
00:00:01,000 --> 00:00:04,000
Welcome to <i>Cinelle</i>.

2
00:00:05,000 --> 00:00:09,000
Space pauses, Left and Right wind, Up and Down change the volume.

3
00:00:10,000 --> 00:00:14,000
Escape quits.
SRT
fi
