#!/usr/bin/env bash
# Installs what is needed, builds, and runs the game. Arguments go to arrow (see arrow --help).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$root/build/app/arrow" "$@"
