#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan) in build-fuzz/ and runs one.
# Usage: tools/fuzz.sh TARGET [SECONDS] [extra libFuzzer flags]
#   TARGET is the name of a fuzz/*.cpp file without extension; its corpus is fuzz/corpus/TARGET.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: tools/fuzz.sh TARGET [SECONDS]}
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCINELLE_BUILD_FUZZ=ON -DCINELLE_BUILD_TESTS=OFF -DCINELLE_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-fuzz" --target "fuzz_$target"
corpus="$root/fuzz/corpus/$target"
mkdir -p "$corpus"
work=$(mktemp -d)
cp -r "$corpus"/. "$work"/ 2>/dev/null || true
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
"$root/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 "$@" "$work" "$corpus"
