#!/usr/bin/env bash
# The resume lookup with 1,000 movies in the watch history (bench_resume_lookup): the first
# lookup of a store just opened, as when a movie opens after a launch, and the median of 1,000
# lookups after it; against the sqlite3 program's own query of the same file by path and size:
# one process opening the file and querying once (best of 5), and 1,000 queries in one process
# (per query, best of 3). Target: the first lookup within 2 ms.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-"$here/../build"}
. "$here/common.bash"
bin="$BUILD/bench/bench_resume_lookup"
[ -x "$bin" ] || { echo "missing $bin (build first)"; exit 1; }
command -v sqlite3 >/dev/null || { echo "missing sqlite3"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$("$bin" "$tmp")
echo "$out"
first=$(field "$out" first_ms)
median=$(field "$out" median_ms)

file="$tmp/history.sqlite"
query() { printf "SELECT position, duration, audio FROM movies WHERE path = '%s' AND size = %s;\n" "$1" "$2"; }
IFS='|' read -r one_path one_size < "$tmp/lookups.txt"
query "$one_path" "$one_size" > "$tmp/one.sql"
while IFS='|' read -r path size; do query "$path" "$size"; done < "$tmp/lookups.txt" > "$tmp/all.sql"
lookups=$(wc -l < "$tmp/lookups.txt")

# elapsed_ms COMMAND...: the wall time of one run, in milliseconds.
elapsed_ms() {
    local start
    start=$(date +%s%N)
    "$@" > /dev/null
    awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e6 }'
}
best=
for _ in 1 2 3 4 5; do
    t=$(elapsed_ms sqlite3 "$file" ".read $tmp/one.sql")
    best=$(smaller "$t" "$best")
done
per=
for _ in 1 2 3; do
    t=$(elapsed_ms sqlite3 "$file" ".read $tmp/all.sql")
    t=$(awk -v t="$t" -v n="$lookups" 'BEGIN { printf "%.4f", t / n }')
    per=$(smaller "$t" "$per")
done
echo "sqlite3: one query in a process of its own $best ms; per query of $lookups in one process $per ms"

limit_row "resume lookup at open, 1,000 movies" "$first" ms "<=" 2 3
compare_row "resume lookup at open, beside sqlite3 FILE QUERY" "$first" "$best" ms - 3
compare_row "resume lookup, each of 1,000" "$median" "$per" ms - 4
