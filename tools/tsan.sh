#!/usr/bin/env bash
# Builds the tests whose work crosses threads, and the tools, with ThreadSanitizer in
# build-tsan/ and runs them, each test case in its own process as CTest runs them (a test that
# starts a program through QProcess, which clones the process with a shared address space,
# leaves ThreadSanitizer's bookkeeping unreliable for the rest of that process). By default:
# the subtitle tests (the streams, the VobSub reader, the loader's workers and the controller
# with its movie player) and the movie prober's. Accesses that libraries not built with
# ThreadSanitizer make on their own threads (libmpv's fonts and decoders) are left to
# .ci/tsan.supp, which names those libraries only. Built at -O1, on every core.
# Usage: tools/tsan.sh [AREA [ctest arguments...]]; AREA "subtitles" by default. Exit status 0
# when every test passed without a report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
area=${1:-subtitles}
shift $(($# > 0 ? 1 : 0))
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCINELLE_SANITIZE=thread \
    -DCINELLE_BUILD_TESTS=ON -DCINELLE_BUILD_BENCH=OFF >/dev/null
tools=$(cd "$root/tools" && ls *.cpp | sed 's/\.cpp$//; s/_/-/g')
targets=("test_$area")
[ "$area" = subtitles ] && targets+=(test_platform)
jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck disable=SC2086
ninja -C "$root/build-tsan" -j "$jobs" "${targets[@]}" $tools
cd "$root/build-tsan"
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 suppressions=$root/.ci/tsan.supp}
ctest -j "$jobs" -L "^$area$" --output-on-failure "$@"
if [ "$area" = subtitles ]; then
    ctest -j "$jobs" -L "^platform$" -R '^MovieProber\.' --output-on-failure
fi
