#!/usr/bin/env bash
# In-process costs of the text subtitles (bench_subtitles_parse): parse throughput of each
# reader on a generated 50,000-entry file (target: at least 100 MB/s for UTF-8 SubRip) and one
# subtitleForTime call during sequential playback of 100,000 entries (target: under 50 ns).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
bench="$BUILD/bench/bench_subtitles_parse"
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv > "$work/results.csv" 2>/dev/null
# CSV: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,...
awk -F, '
    /_median"?,/ {
        name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
        if ($6 != "") printf "%-28s %8.1f MB/s\n", name, $6 / 1048576
        else printf "%-28s %8.1f %s per call\n", name, $4, $5
        if (name == "BM_ParseSubRipUTF8") utf8 = $6 / 1048576
        if (name == "BM_SubtitleForTimeSequential") lookup = $4
    }
    END {
        printf "UTF-8 SubRip parse: %.1f MB/s (target >= 100) %s\n", utf8, (utf8 >= 100 ? "ok" : "MISSED")
        printf "subtitleForTime: %.1f ns (target < 50) %s\n", lookup, (lookup < 50 ? "ok" : "MISSED")
        printf "ROW|SubRip (UTF-8) parse, 50,000 entries|%.1f MB/s|-|-|>= 100 MB/s|%s\n", utf8, (utf8 >= 100 ? "met" : "not met")
        printf "ROW|subtitleForTime, sequential playback|%.1f ns|-|-|< 50 ns|%s\n", lookup, (lookup < 50 ? "met" : "not met")
        exit (utf8 >= 100 && lookup < 50) ? 0 : 1
    }' "$work/results.csv"
