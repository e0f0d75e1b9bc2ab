#!/usr/bin/env bash
# Builds every fuzz target (fuzz/*.cpp) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs each for SECONDS over its committed corpus
# (fuzz/corpus/<target>; the corpus is read, never written: new inputs stay in
# build-fuzz/found/<target>/). JOBS targets run at once. A crash, a sanitizer report, a leak, an
# input that takes longer than TIMEOUT seconds or an allocation beyond 2 GiB fails the run; the
# input that did it is kept in build-fuzz/artifacts/ and printed in the summary.
# Usage: tools/fuzz-all.sh [SECONDS [JOBS [TIMEOUT]]]   (600 s, all cores up to 4, 25 s)
#   CI runs `tools/fuzz-all.sh 30` as a regression check; run it for longer to search.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 4 ] && [ -z "${2:-}" ] && jobs=4
timeout=${3:-25}
folder=$root/build-fuzz

cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCINELLE_WERROR=ON \
    -DCINELLE_BUILD_FUZZ=ON -DCINELLE_BUILD_TESTS=OFF -DCINELLE_BUILD_BENCH=OFF >/dev/null
mapfile -t targets < <(cd "$root/fuzz" && ls *.cpp | sed 's/\.cpp$//')
cmake --build "$folder" -j "$jobs" --target "${targets[@]/#/fuzz_}"

logs=$folder/logs
rm -rf "$logs" "$folder/artifacts"
mkdir -p "$logs" "$folder/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# Runs one target; its output goes to logs/<target>.log and its exit status to .status.
run_one() {
    local target=$1 status=0
    local found=$folder/found/$target
    mkdir -p "$found" "$root/fuzz/corpus/$target"
    # The readers log every malformed input on standard error: -close_fd_mask=3 keeps the
    # target quiet while libFuzzer and the sanitizers still report.
    "$folder/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
        -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$folder/artifacts/$target-" \
        "$found" "$root/fuzz/corpus/$target" >"$logs/$target.log" 2>&1 || status=$?
    echo "$status" >"$logs/$target.status"
}

for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_one "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
    status=$(cat "$logs/$target.status" 2>/dev/null || echo missing)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$target.log" | tail -1)
    coverage=$(grep -o 'cov: [0-9]*' "$logs/$target.log" | tail -1 || true)
    printf '%-18s %s runs, %s, exit %s\n' "$target" "${runs:-?}" "${coverage:-cov: ?}" "$status"
    if [ "$status" != 0 ]; then
        failed=1
        echo "=== fuzz_$target failed; its log:" >&2
        tail -n 80 "$logs/$target.log" >&2
        for artifact in "$folder/artifacts/$target-"*; do
            [ -e "$artifact" ] || continue
            echo "=== input $artifact (base64):" >&2
            base64 -w 100 "$artifact" | head -n 40 >&2
        done
    fi
done
exit "$failed"
