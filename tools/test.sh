#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (window tests under a private Xvfb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/make-test-media.sh"
cd "$root/build"
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
# A whole-player test that misses a deadline on a loaded machine runs once more.
# The tests read the player's English texts off the screen, whatever the desktop's language.
export LANGUAGE=en
xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure --repeat until-pass:2 -j "$jobs" "$@"
