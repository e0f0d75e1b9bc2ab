#!/usr/bin/env bash
# Loading every subpicture of a 2,000-entry VobSub pair, in one process each:
# - the player's stream loading itself (bench_vobsub_first_entry's BM_LoadAll: every
#   subpicture read from the data file, decoded and placed, on the stream's thread; the CPU
#   time of the whole process and the wall time, median of 3) against libavformat demuxing the
#   same pair and libavcodec's dvdsub decoder decoding every packet (bench_dvdsub_decode,
#   median of 9). Target: at most 0.5 of libavcodec's CPU time.
# - from outside, for the record: cinelle-subtool dump (which also hashes every picture, work
#   the player never does, on a few threads) and dump --no-digest (the pictures decoded as the
#   player does, not hashed) against ffprobe -show_frames, best of five, taken in turns; each
#   program's start-up (the same run on the three-entry fixture one.idx) subtracted.
# - the time from selecting the stream to its first entry (BM_FirstEntry). Target: under 20 ms.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
tool="$BUILD/cinelle-subtool"
bench="$BUILD/bench/bench_vobsub_first_entry"
reference="$BUILD/bench/bench_dvdsub_decode"
for bin in "$tool" "$bench" "$reference"; do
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

# In process: the player's load (and the first entry, and the decoder alone).
csv=$("$bench" "$idx" --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.3 2>/dev/null)
# name real_time cpu_time unit, of each median.
medians=$(echo "$csv" | awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    { gsub(/"/, "", $1) } $1 ~ /_median$/ { sub(/_median$/, "", $1); sub(/\/.*$/, "", $1);
      print $1, $col["real_time"], $col["cpu_time"], $col["time_unit"] }')
median() { echo "$medians" | awk -v n="$1" -v k="$2" '$1 == n { print $k }'; }
load_wall=$(median BM_LoadAll 2)
load_cpu=$(median BM_LoadAll 3)
first_entry=$(median BM_FirstEntry 2)
av=$("$reference" "$idx" 9)
av_cpu=$(field "$av" cpu_ms)
av_wall=$(field "$av" wall_ms)
entries=$("$tool" dump "$idx" --no-digest | grep -c '"width"')
echo "pictures: cinelle $entries, libavcodec dvdsub $(field "$av" subpictures)" \
    "(libavformat's opening of the pair, apart: $(field "$av" open_ms) ms)"
echo "$medians" | awk '{ printf "  %-40s %9.3f %s wall %9.3f %s CPU (median of 3)\n", $1, $2, $4, $3, $4 }'
printf '  %-40s %9.3f ms wall %9.3f ms CPU (median of 9)\n' "libavformat + libavcodec dvdsub" "$av_wall" "$av_cpu"

# From outside: whole processes.
now() { date +%s%N; }
declare -A best
tiny="$here/../tests/data/subtitles/vobsub/one.idx"
for _ in 1 2 3 4 5; do
    for key in dump nodigest ffprobe; do
        for pair in big tiny; do
            file=$idx
            [ $pair = tiny ] && file=$tiny
            start=$(now)
            case $key in
                dump) "$tool" dump "$file" >/dev/null ;;
                nodigest) "$tool" dump "$file" --no-digest >/dev/null ;;
                ffprobe) ffprobe -v error -show_frames "$file" >/dev/null ;;
            esac
            best[$key$pair]=$(smaller $(($(now) - start)) "${best[$key$pair]:-}")
        done
        best[$key]=$((best[${key}big] - best[${key}tiny]))
    done
done
ms() { awk -v ns="$1" 'BEGIN { printf "%.1f", ns / 1e6 }'; }
printf '  %-40s %9s ms\n' "start-up (one.idx): subtool dump" "$(ms "${best[dumptiny]}")" \
    "start-up (one.idx): dump --no-digest" "$(ms "${best[nodigesttiny]}")" \
    "start-up (one.idx): ffprobe -show_frames" "$(ms "${best[ffprobetiny]}")"
echo "  start-up subtracted:"
printf '  %-40s %9s ms\n' "cinelle-subtool dump (hashing)" "$(ms "${best[dump]}")" \
    "cinelle-subtool dump --no-digest" "$(ms "${best[nodigest]}")" "ffprobe -show_frames" "$(ms "${best[ffprobe]}")"

compare_row "VobSub load, 2,000 pictures, CPU vs libavcodec dvdsub" "$load_cpu" "$av_cpu" ms 0.50
compare_row "VobSub load, 2,000 pictures, wall vs libavcodec dvdsub" "$load_wall" "$av_wall" ms -
compare_row "subtool dump --no-digest vs ffprobe -show_frames, start-up subtracted" \
    "$(ms "${best[nodigest]}")" "$(ms "${best[ffprobe]}")" ms -
compare_row "subtool dump (hashing) vs ffprobe -show_frames, start-up subtracted" \
    "$(ms "${best[dump]}")" "$(ms "${best[ffprobe]}")" ms -
limit_row "VobSub stream selected to its first entry" "$first_entry" ms "<" 20 2
