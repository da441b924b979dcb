#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors, and runs the whole test
# suite. Arguments go to ctest (e.g. -R Physics).
set -euo pipefail
# Tests reach only this machine: the engine refuses web requests to any other host.
export ARROW_LOOPBACK_ONLY=1
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DARROW_WERROR=ON
cd "$root/build"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 120 "$@"
