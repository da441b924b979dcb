#!/usr/bin/env bash
# Installs what the game needs, builds the game alone (no tests, benchmarks or development
# tools; Release) in build-game/, and runs it. Arguments go to arrow (see arrow --help).
# build-game/ is the run script's own: the test script's -Werror build in build/ never leaks here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" game
# -O2 without debug information: quick to build, and GCC 12's -O3 -Wrestrict false alarms stay away.
ARROW_BUILD_DIR="$root/build-game" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DARROW_DEVELOPER=OFF -DARROW_WERROR=OFF
exec "$root/build-game/app/arrow" "$@"
