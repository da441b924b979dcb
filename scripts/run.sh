#!/usr/bin/env bash
# Installs what the game needs, builds the game alone (no tests, benchmarks or development
# tools; Release) in build-game/, and runs it. Arguments go to arrow (see arrow --help).
# build-game/ is the run script's own: the test script's -Werror build in build/ never leaks here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# No display and nothing asked: the game cannot open its window, so show the headless demo
# instead. Its bot is a development tool, left out of the player's build: it comes from the
# developer build in build/ (only the program is built there).
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; playing the bot's headless demo from the developer build in build/" >&2
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  ninja -C "$root/build" -j "$(nproc 2>/dev/null || echo 2)" arrow
  exec "$root/build/app/arrow" --headless
fi
"$root/scripts/install-deps.sh" game
# -O2 without debug information: quick to build, and GCC 12's -O3 -Wrestrict false alarms stay away.
ARROW_BUILD_DIR="$root/build-game" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DARROW_DEVELOPER=OFF -DARROW_WERROR=OFF
exec "$root/build-game/app/arrow" "$@"
