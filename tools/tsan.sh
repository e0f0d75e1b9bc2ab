#!/usr/bin/env bash
# Builds the tests of one area (default: subtitles) and the tools with ThreadSanitizer in
# build-tsan/ and runs them, each test case in its own process as CTest runs them. (A test that
# starts a program through QProcess, which clones the process with a shared address space,
# leaves ThreadSanitizer's bookkeeping unreliable for the rest of that process.)
# Usage: tools/tsan.sh [AREA]. Exit status 0 when every test passed without a report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
area=${1:-subtitles}
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCINELLE_SANITIZE=thread -DCINELLE_BUILD_BENCH=OFF >/dev/null
tools=$(cd "$root/tools" && ls *.cpp | sed 's/\.cpp$//; s/_/-/g')
ninja -C "$root/build-tsan" -j6 "test_$area" $tools
cd "$root/build-tsan"
export TSAN_OPTIONS=${TSAN_OPTIONS:-second_deadlock_stack=1 halt_on_error=0}
ctest -j4 -L "$area" --output-on-failure
