#!/usr/bin/env bash
# Configures and builds arrow in build/ (shared by the run and test scripts).
# Extra arguments go to CMake (e.g. -DARROW_WERROR=ON).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$root/build" -G Ninja "$@" >/dev/null
# Two jobs per core at most; the link steps are the memory-heavy part.
jobs="$(nproc 2>/dev/null || echo 2)"
ninja -C "$root/build" -j "$jobs"
