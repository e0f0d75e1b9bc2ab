#!/usr/bin/env bash
# The soak run: the real player through CLIPS tiny generated clips (default 300), each with a
# SubRip file beside it, played one after the other on an X server of the test's own, its
# resident memory sampled as each clip ends. Fails on a crash, a stall, or memory after the last clip more than
# 10 % above memory after the tenth. CI runs the same test with 40 clips (ctest -R SoakTest).
#
# Usage: tools/soak.sh [CLIPS]      (the build folder is $BUILD, or build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
clips=${1:-300}
build=${BUILD:-"$root/build"}
test_program="$build/tests/test_e2e"
if [ ! -x "$test_program" ] || [ ! -x "$build/cinelle" ]; then
    echo "soak: build the player and its tests first (cmake --build $build)" >&2
    exit 2
fi
work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb CINELLE_SOAK_CLIPS="$clips" CINELLE_TEST_X_SERVER=private
# The player's whole log goes to a file; the samples and the verdict are shown.
status=0
"$test_program" --gtest_filter='SoakTest.*' > "$work/log" 2>&1 || status=$?
grep -E '^(soak:|\[ *(RUN|OK|FAILED|PASSED) *\])|Failure' "$work/log" || true
if [ "$status" -ne 0 ]; then
    cp "$work/log" "$build/soak.log"
    echo "soak: failed ($status); the whole log is in $build/soak.log" >&2
fi
exit "$status"
