#!/usr/bin/env bash
# Opening a batch of 200 movie files: the player's probe and playlist batch per file, side by
# side with ffprobe reading the same 200 files (one ffprobe process per file, as a shell loop
# would run it; its bare start-up cost is shown apart).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
bin="$BUILD/bench/bench_playlist_open"
media="$here/../tests/data/media"
[ -x "$bin" ] || { echo "missing $bin (build first)"; exit 1; }
bash "$here/../tools/make-test-media.sh" "$media" >/dev/null

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
clips=(clip25.mp4 clip30.mkv blue.mp4 longgop.mp4 tone.m4a)
for i in $(seq 1 200); do
    c=${clips[$(( (i - 1) % ${#clips[@]} ))]}
    cp "$media/$c" "$dir/movie $i.${c##*.}"
done
count=$(find "$dir" -type f | wc -l)

# The player, in process.
csv=$("$bin" "$dir" --benchmark_format=csv --benchmark_min_time=0.5 2>/dev/null)
echo "$csv" | awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    { gsub(/"/, "", $1); rate = $col["items_per_second"];
      printf "%-34s %10.1f us per file   (%.1f ms per batch)\n", "cinelle " $1, 1e6 / rate, $col["real_time"] }'

# ffprobe on the same files, best of three runs.
best=""
for run in 1 2 3; do
    start=$(date +%s%N)
    for f in "$dir"/*; do ffprobe -v error -show_format -show_streams "$f" >/dev/null; done
    ns=$(( $(date +%s%N) - start ))
    if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
done
startup=""
for run in 1 2 3; do
    start=$(date +%s%N)
    for i in $(seq 1 20); do ffprobe -v error -version >/dev/null; done
    ns=$(( ($(date +%s%N) - start) / 20 ))
    if [ -z "$startup" ] || [ "$ns" -lt "$startup" ]; then startup=$ns; fi
done
awk -v n="$count" -v best="$best" -v s="$startup" 'BEGIN {
    printf "%-34s %10.1f us per file   (%.1f ms per batch)\n", "ffprobe (a process per file)", best / n / 1000, best / 1e6
    printf "%-34s %10.1f us per file\n", "ffprobe start-up alone", s / 1000
    printf "%-34s %10.1f us per file\n", "ffprobe less its start-up", (best / n - s) / 1000 }'
