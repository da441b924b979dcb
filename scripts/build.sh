#!/usr/bin/env bash
# Configures and builds arrow in build/, or in $ARROW_BUILD_DIR (the run script's build-game/).
# Extra arguments go to CMake (e.g. -DARROW_WERROR=ON).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ARROW_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
# One job per core; the link steps are the memory-heavy part.
jobs="$(nproc 2>/dev/null || echo 2)"
ninja -C "$build" -j "$jobs"
