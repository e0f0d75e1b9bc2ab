#!/usr/bin/env bash
# A seek preview on a 1080p H.264 file (60 s at 25 fps, a keyframe every 10 s): the time from
# the request the pointer's stop makes to the preview being ready to show, for eight times
# over the file (bench_seek_preview: the player's own decoder, on its worker thread), against
# `ffmpeg -noaccurate_seek -ss T -i F -frames:v 1` writing the same picture, the keyframe at or
# before T, as a 160-pixel-wide PNG (a process per time; without -noaccurate_seek ffmpeg
# decodes on to T, more work than a preview does). Target: the slowest preview within 150 ms;
# the median beside ffmpeg's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
bin="$BUILD/bench/bench_seek_preview"
[ -x "$bin" ] || { echo "missing $bin (build first)"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
movie="$tmp/film1080.mp4"
ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 -c:v libx264 -pix_fmt yuv420p \
    -preset veryfast -g 250 "$movie"
seconds=(7 23 41 55 12 38 3 49)

out=$("$bin" "$movie" "${seconds[@]}")
echo "$out"
summary=$(echo "$out" | grep '^previews ')
median=$(field "$summary" median_ms)
slowest=$(field "$summary" max_ms)

ref=()
for s in "${seconds[@]}"; do
    start=$(date +%s%N)
    ffmpeg -v error -y -noaccurate_seek -ss "$s" -i "$movie" -frames:v 1 -vf scale=160:-2 "$tmp/ref.png"
    ref+=("$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')")
done
ref_median=$(printf '%s\n' "${ref[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }')
echo "ffmpeg -noaccurate_seek -ss T -i F -frames:v 1: ${ref[*]} ms (median $ref_median ms)"

limit_row "seek preview, 1080p H.264, slowest of 8" "$slowest" ms "<=" 150
compare_row "seek preview, 1080p H.264, median of 8" "$median" "$ref_median" ms -
