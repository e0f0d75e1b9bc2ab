#!/usr/bin/env bash
# Decoding every subpicture of a 2,000-entry VobSub pair: cinelle-subtool dump (the player's
# stream loading every picture on its thread, each picture hashed) side by side with
# ffprobe -show_frames on the same index (which decodes every subpicture too), best of five
# runs each, taken in turns; then the time from selecting the stream to its first entry.
# Targets: the dump at most 0.7 of ffprobe's time; the first entry in under 20 ms.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
tool="$BUILD/cinelle-subtool"
bench="$BUILD/bench/bench_vobsub_first_entry"
for bin in "$tool" "$bench"; do
    [ -x "$bin" ] || { echo "missing $bin (build first)"; exit 1; }
done

# The pair takes a while to render: it is made once and kept with the build.
data="$BUILD/bench-data/vobsub-2000"
if [ ! -s "$data/big.idx" ] || [ ! -s "$data/big.sub" ]; then
    echo "making the 2,000-entry pair in $data (once)..."
    rm -rf "$data"
    bash "$here/../tools/make-vobsub-fixtures.sh" --big 2000 "$data" >/dev/null
fi
idx="$data/big.idx"

entries=$("$tool" dump "$idx" | grep -c '"sha256"')
frames=$(ffprobe -v error -show_frames "$idx" | grep -c '^\[SUBTITLE\]')
echo "pictures: cinelle-subtool $entries, ffprobe $frames"

now() { date +%s%N; }
best_tool=""
best_ffprobe=""
for run in 1 2 3 4 5; do
    start=$(now)
    "$tool" dump "$idx" >/dev/null
    ns=$(($(now) - start))
    if [ -z "$best_tool" ] || [ "$ns" -lt "$best_tool" ]; then best_tool=$ns; fi
    start=$(now)
    ffprobe -v error -show_frames "$idx" >/dev/null
    ns=$(($(now) - start))
    if [ -z "$best_ffprobe" ] || [ "$ns" -lt "$best_ffprobe" ]; then best_ffprobe=$ns; fi
done
# What both programs cost before reading anything, for the record.
startup_tool=""
startup_ffprobe=""
for run in 1 2 3 4 5; do
    start=$(now)
    "$tool" probe "$idx" >/dev/null
    ns=$(($(now) - start))
    if [ -z "$startup_tool" ] || [ "$ns" -lt "$startup_tool" ]; then startup_tool=$ns; fi
    start=$(now)
    ffprobe -v error -version >/dev/null
    ns=$(($(now) - start))
    if [ -z "$startup_ffprobe" ] || [ "$ns" -lt "$startup_ffprobe" ]; then startup_ffprobe=$ns; fi
done
awk -v t="$best_tool" -v f="$best_ffprobe" -v st="$startup_tool" -v sf="$startup_ffprobe" 'BEGIN {
    printf "%-44s %8.1f ms\n", "cinelle-subtool dump (best of 5)", t / 1e6
    printf "%-44s %8.1f ms\n", "ffprobe -show_frames (best of 5)", f / 1e6
    printf "%-44s %8.2f   (target at most 0.70)\n", "ratio", t / f
    printf "%-44s %8.1f ms / %.1f ms\n", "start-up alone: subtool probe / ffprobe", st / 1e6, sf / 1e6 }'

# In process: selecting the stream until its first entry can be looked up, the whole load on
# the stream's thread, and one subpicture's decoding.
csv=$("$bench" "$idx" --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.3 2>/dev/null)
echo "$csv" | awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    { gsub(/"/, "", $1) } $1 ~ /_median$/ { sub(/_median$/, "", $1); sub(/\/manual_time/, "", $1);
      printf "%-44s %8.3f %s (median of 3)\n", $1, $col["real_time"], $col["time_unit"] }'
echo "(target for BM_FirstEntry: under 20 ms)"
