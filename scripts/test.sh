#!/usr/bin/env bash
# Installs everything (the game's packages and the test ones), builds everything in build/ with
# warnings as errors, and runs the whole test suite. Arguments go to ctest (e.g. -R Physics).
set -euo pipefail
# Tests reach only this machine: the engine refuses web requests to any other host.
export ARROW_LOOPBACK_ONLY=1
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
ARROW_BUILD_DIR="$root/build" "$root/scripts/build.sh" -DARROW_DEVELOPER=ON -DARROW_WERROR=ON
cd "$root/build"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 120 "$@"
