#!/usr/bin/env bash
# cinelle-subtool sync (the analysis of Synchronise to Speech: the sound decoded to 16 kHz mono
# on three workers, every 10 ms classified by the voice-activity detector, the subtitles
# matched) on a two-hour 48 kHz stereo AAC track, against ffmpeg decoding the same track to
# 16 kHz mono alone (ffmpeg -i IN -vn -ac 1 -ar 16000 -f null -).
# Targets: the whole sync at most 1.5 x the decode, at most 10 s, at most 4 cores on average
# (user + system time over wall time), and at most 100 MiB of memory beyond what the tool
# takes to start (its peak resident memory less that of `cinelle-subtool probe`).
# The track is the tests' movie of spoken lines (tests/support/make_speech_movie.sh) over and
# over, with its subtitles 2.7 s late; both are made once and kept in $BUILD/bench-media.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
tool="$BUILD/cinelle-subtool"
need_built speech_sync "$tool"
need_tools speech_sync ffmpeg ffprobe hyperfine espeak-ng bc /usr/bin/time

media="$BUILD/bench-media"
track="$media/speech-2h.m4a"
subtitles="$media/speech-2h.srt"
speech="$BUILD/test-media/speech"
bash "$here/../tests/support/make_speech_movie.sh" "$speech"
mkdir -p "$media"
if [ ! -s "$track" ]; then
    ffmpeg -loglevel error -y -stream_loop -1 -i "$speech/speech.mkv" -t 7200 -vn -c:a aac -b:a 128k \
        -ar 48000 -ac 2 "$track.part.m4a"
    mv "$track.part.m4a" "$track"
fi
if [ ! -s "$subtitles" ]; then
    period=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$speech/speech.mkv")
    awk -F'\t' -v p="$period" -v late=2.7 '
        function clock(t,  ms) {
            ms = int(t * 1000 + 0.5)
            return sprintf("%02d:%02d:%02d,%03d", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000)
        }
        { start[NR] = $1; end[NR] = $2; text[NR] = $3 }
        END {
            n = 0
            for (k = 0; k * p < 7200; k++)
                for (i = 1; i <= NR; i++) {
                    s = start[i] + k * p + late
                    if (s > 7200) continue
                    printf "%d\n%s --> %s\n%s\n\n", ++n, clock(s), clock(end[i] + k * p + late), text[i]
                }
        }' "$speech/lines.tsv" >"$subtitles.part"
    mv "$subtitles.part" "$subtitles"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The answer first: a sync that does not find the timing is no result.
answer=$("$tool" sync "$track" "$subtitles") || { echo "speech_sync: no match: $answer" >&2; exit 1; }
echo "cinelle-subtool sync: $answer"

hyperfine -N --style none --warmup 1 --runs 5 --export-csv "$work/times.csv" \
    "$tool sync $track $subtitles" "ffmpeg -v error -i $track -vn -ac 1 -ar 16000 -f null -" \
    >/dev/null 2>"$work/hyperfine.log" || { cat "$work/hyperfine.log" >&2; exit 1; }
read -r ours theirs < <(awk -F, 'NR == 2 { a = $4 } NR == 3 { b = $4 } END { print a, b }' "$work/times.csv")

# One run more of each for the processor time and the peak memory.
measure() { /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@" >/dev/null 2>&1 || true; cat "$work/time.txt"; }
read -r wall user system peak < <(measure "$tool" sync "$track" "$subtitles")
read -r _ _ _ base < <(measure "$tool" probe "$subtitles")
read -r _ _ _ ffmpeg_peak < <(measure ffmpeg -v error -i "$track" -vn -ac 1 -ar 16000 -f null -)
cores=$(awk -v u="$user" -v s="$system" -v w="$wall" 'BEGIN { printf "%.2f", (u + s) / w }')
extra=$(awk -v p="$peak" -v b="$base" 'BEGIN { printf "%.0f", (p - b) / 1024 }')
printf 'sync %.2f s, ffmpeg decode %.2f s (medians of 5), ratio %.2f (target <= 1.5); %s cores; ' \
    "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')" "$cores"
printf 'peak %s MiB (%s MiB beyond the tool at rest; ffmpeg %s MiB)\n' "$(kib_to_mib "$peak")" "$extra" \
    "$(kib_to_mib "$ffmpeg_peak")"

compare_row "speech sync of a 2 h AAC track vs ffmpeg's decode to 16 kHz mono" \
    "$(awk -v s="$ours" 'BEGIN { print s }')" "$(awk -v s="$theirs" 'BEGIN { print s }')" s 1.5 2
limit_row "speech sync of a 2 h AAC track, wall time" "$ours" s "<=" 10 2
limit_row "speech sync of a 2 h AAC track, cores used" "$cores" cores "<=" 4 2
limit_row "speech sync of a 2 h AAC track, memory beyond the tool at rest" "$extra" MiB "<=" 100 0
