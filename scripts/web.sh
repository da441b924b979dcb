#!/usr/bin/env bash
# The game in the browser.
#   scripts/web.sh                 builds build-web/; the page is build-web/site/ (index.html,
#                                  arrow.js, arrow.wasm, arrow.data), for any static file server
#   scripts/web.sh --serve [PORT]  builds, then serves build-web/site/ on 127.0.0.1:PORT (8080)
#   scripts/web.sh --test          builds, then runs the browser test (tests/web/, headless
#                                  Chromium; screenshots in build-web/shots/)
# The libraries come from scripts/web-deps.sh (built once into a cache outside the work tree).
# JOBS=N sets the parallel jobs (default: the number of cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ARROW_WEB_BUILD_DIR:-$root/build-web}"
jobs="${JOBS:-${ARROW_JOBS:-$(nproc 2>/dev/null || echo 2)}}"

serve=0
runtest=0
port=8080
while [ $# -gt 0 ]; do
    case "$1" in
    --serve)
        serve=1
        if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then
            port="$2"
            shift
        fi
        ;;
    --test)
        runtest=1
        ;;
    -h | --help)
        sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "web.sh: unknown argument '$1' (see --help)" >&2
        exit 2
        ;;
    esac
    shift
done

"$root/scripts/install-deps.sh" web
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
prefix="$(JOBS="$jobs" "$root/scripts/web-deps.sh" | tail -n 1)"

emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARROW_WERROR=ON \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
ninja -C "$build" -j "$jobs" arrow
echo "web.sh: the page is $build/site/index.html" >&2

if [ "$runtest" -eq 1 ]; then
    cd "$root/tests/web"
    npm ci --no-audit --no-fund --loglevel=error
    # Bounded: each wait in the test has its own limit, and this caps the whole run.
    ARROW_WEB_SITE="$build/site" timeout 900 node --test browser.test.mjs
    cd "$root"
fi
if [ "$serve" -eq 1 ]; then
    echo "web.sh: serving $build/site on http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$build/site"
fi
