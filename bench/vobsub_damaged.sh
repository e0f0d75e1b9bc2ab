#!/usr/bin/env bash
# Loading a damaged VobSub pair: an 8,000-entry index whose language names the wrong substream
# (every subpicture of it is missing from the data file, so every one is looked for and
# skipped), beside the undamaged pair of the same size (its pictures decoded, not hashed), and
# the first 2,000 and 4,000 entries of the damaged index over the same data file.
# cinelle-subtool dump --no-digest, best of five runs each.
# Targets: the damaged 8,000-entry pair in well under a second (at most 0.25 s) and no slower
# than the undamaged one; the damaged loads growing linearly with the number of entries: the
# 8,000 against the 2,000 entries measured in process (bench_vobsub_first_entry's BM_LoadAll,
# the stream's whole load, median of 5), where a process's start-up would hide how it grows.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
tool="$BUILD/cinelle-subtool"
loader="$BUILD/bench/bench_vobsub_first_entry"
for bin in "$tool" "$loader"; do
    [ -x "$bin" ] || { echo "missing $bin (build first)"; exit 1; }
done

# The pair takes a while to render: it is made once and kept with the build.
data="$BUILD/bench-data/vobsub-8000"
if [ ! -s "$data/big.idx" ] || [ ! -s "$data/big.sub" ]; then
    echo "making the 8,000-entry pair in $data (once)..."
    rm -rf "$data"
    bash "$here/../tools/make-vobsub-fixtures.sh" --big 8000 "$data" >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The damaged indexes name substream 0x21; the data file holds 0x20 only.
for n in 2000 4000 8000; do
    cp "$data/big.sub" "$work/damaged-$n.sub"
    awk -v n="$n" '/^timestamp:/ { if (++k > n) next } { sub(/index: 0/, "index: 1"); print }' \
        "$data/big.idx" > "$work/damaged-$n.idx"
done

now() { date +%s%N; }
best() {  # best IDX: the best of five dump times in ns
    local b="" start ns
    for run in 1 2 3 4 5; do
        start=$(now)
        "$tool" dump "$1" --no-digest >/dev/null 2>&1
        ns=$(($(now) - start))
        if [ -z "$b" ] || [ "$ns" -lt "$b" ]; then b=$ns; fi
    done
    echo "$b"
}

entries=$("$tool" dump "$data/big.idx" --no-digest | grep -c '"width"')
left=$("$tool" dump "$work/damaged-8000.idx" 2>&1 >/dev/null | grep -o 'Left out [0-9]* of the [0-9]*' || true)
echo "pictures: undamaged $entries; damaged: ${left:-none left out}"
undamaged=$(best "$data/big.idx")
d2=$(best "$work/damaged-2000.idx")
d4=$(best "$work/damaged-4000.idx")
d8=$(best "$work/damaged-8000.idx")
# In process: the load alone, in ns (median of 5).
load() {
    "$loader" "$1" --benchmark_filter='^BM_LoadAll' --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2>/dev/null | awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
        { gsub(/"/, "", $1) } $1 ~ /_median$/ { t = $col["real_time"]; u = $col["time_unit"]
          print t * (u == "ms" ? 1e6 : u == "us" ? 1e3 : u == "s" ? 1e9 : 1) }'
}
l2=$(load "$work/damaged-2000.idx")
l4=$(load "$work/damaged-4000.idx")
l8=$(load "$work/damaged-8000.idx")
awk -v u="$undamaged" -v l2="$l2" -v l4="$l4" -v l8="$l8" -v d2="$d2" -v d4="$d4" -v d8="$d8" 'BEGIN {
    printf "%-44s %8.1f ms\n", "undamaged, 8,000 entries (best of 5)", u / 1e6
    printf "%-44s %8.1f ms\n", "damaged, 2,000 entries", d2 / 1e6
    printf "%-44s %8.1f ms\n", "damaged, 4,000 entries", d4 / 1e6
    printf "%-44s %8.1f ms\n", "damaged, 8,000 entries", d8 / 1e6
    ok = d8 <= 0.25e9 && d8 <= u
    printf "damaged 8,000: %.3f s (target <= 0.25 s and <= undamaged) %s\n", d8 / 1e9, ok ? "ok" : "MISSED"
    printf "%-44s %8.2f / %.2f / %.2f ms\n", "in process, damaged 2,000 / 4,000 / 8,000", l2 / 1e6, l4 / 1e6, l8 / 1e6
    if (l2 <= 0) l2 = -1
    printf "damaged 8,000 / 2,000, in process: %.1f (linear or better: at most about 4)\n", l8 / l2
    printf "ROW|damaged VobSub pair, 8,000 entries, vs undamaged|%.0f ms|%.0f ms|%.2f|<= 250 ms and <= 1.00 x|%s\n",
        d8 / 1e6, u / 1e6, d8 / u, ok ? "met" : "not met"
    printf "ROW|damaged VobSub pair, 8,000 vs 2,000 entries, load in process|%.2f ms|%.2f ms|%.2f|<= 4.40 x (linear)|%s\n",
        l8 / 1e6, l2 / 1e6, l8 / l2, (l2 > 0 && l8 / l2 <= 4.4) ? "met" : "not met" }'
