#!/usr/bin/env bash
# cinelle-subtool dump FILE > /dev/null against ffmpeg -i FILE -c:s ass -f null - (which
# parses and decodes every entry), on generated 50,000-entry SubRip and MicroDVD files.
# Target: cinelle at most half of ffmpeg's time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
tool="$BUILD/cinelle-subtool"
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v format=srt -v n=50000 -f "$here/make-subtitles.awk" > "$work/big.srt"
awk -v format=microdvd -v n=50000 -f "$here/make-subtitles.awk" > "$work/big.sub"

status=0
for file in big.srt big.sub; do
    path="$work/$file"
    # hyperfine sends the commands' output to /dev/null.
    hyperfine -N --style none --warmup 2 --runs 10 --export-csv "$work/times.csv" \
        "$tool dump $path" "ffmpeg -v error -i $path -c:s ass -f null -" >/dev/null 2>"$work/hyperfine.log" ||
        { cat "$work/hyperfine.log" >&2; exit 1; }
    # CSV: command,mean,stddev,median,user,system,min,max (seconds); the medians are compared.
    read -r ours theirs < <(awk -F, 'NR == 2 { a = $4 } NR == 3 { b = $4 } END { print a, b }' "$work/times.csv")
    size=$(du -k "$path" | cut -f1)
    awk -v f="$file" -v kb="$size" -v a="$ours" -v b="$theirs" 'BEGIN {
        r = a / b
        printf "%s (%.1f MB, 50,000 entries): cinelle-subtool %.3f s, ffmpeg %.3f s, ratio %.2f (target <= 0.50) %s\n",
            f, kb / 1024, a, b, r, (r <= 0.5 ? "ok" : "MISSED")
        exit (r <= 0.5 ? 0 : 1)
    }' || status=1
    case $file in *.srt) format=SubRip ;; *) format=MicroDVD ;; esac
    compare_row "$format, 50,000 entries, subtool dump vs ffmpeg" \
        "$(awk -v s="$ours" 'BEGIN { print s * 1000 }')" "$(awk -v s="$theirs" 'BEGIN { print s * 1000 }')" ms 0.50 0
done
exit $status
