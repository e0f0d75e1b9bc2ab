#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite on every core. The window tests and the
# whole-player tests each start an X server of their own (tests/support/private_x_server.h), so
# they run side by side with the rest. No test runs twice: a test that fails fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/make-test-media.sh"
cd "$root/build"
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
jobs=$(nproc 2>/dev/null || echo 2)
# The tests read the player's English texts off the screen, whatever the desktop's language.
export LANGUAGE=en
ctest --output-on-failure -j "$jobs" "$@"
