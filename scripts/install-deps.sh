#!/usr/bin/env bash
# Installs the Debian packages arrow needs:
#   scripts/install-deps.sh game   building and running the game (scripts/run.sh)
#   scripts/install-deps.sh        everything: the game's, and testing, benchmarks, sanitizers,
#                                  fuzzing, the development server, art and packaging
#   scripts/install-deps.sh web    the browser build and its test (scripts/web.sh, tests/web/)
# Idempotent: does nothing when everything is present; refreshes the package lists only when
# something is missing.
set -euo pipefail

GAME=(
  # toolchain
  cmake ninja-build g++ pkg-config ccache
  # engine
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libbox2d-dev libpng-dev
  libjpeg-dev libcurl4-openssl-dev
  # readers, store, logging, command line
  libpugixml-dev nlohmann-json3-dev libsqlite3-dev libspdlog-dev libfmt-dev libcli11-dev
)
DEVELOPER=(
  clang-format clang-tidy
  # tests, benchmarks and the development server
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  # a virtual display for window tests and screenshots
  xvfb xauth
  # regenerating art (scripts/make_assets.py, dist/linux icons)
  librsvg2-bin fonts-dejavu-core
  # the fonts cut to the characters the game shows (scripts/make_fonts.py)
  python3-fonttools
  # the layer check of the test suite (scripts/check-layers.py)
  python3
  # the Debian package and its checks (scripts/package.sh)
  dpkg-dev file lintian desktop-file-utils appstream
  # the lab's one-host Slurm cluster test (its daemons in a network namespace of its own)
  slurm-wlm munge iproute2
)

WEB=(
  cmake ninja-build python3
  # the compiler, and the libraries built from Debian's sources (scripts/web-deps.sh): dpkg-dev
  # unpacks them, g++ and tclsh generate SQLite's single source file
  emscripten dpkg-dev g++ tcl
  # the browser test and the figures: Debian's Chromium, driven by Playwright from npm
  chromium
)
# A node from elsewhere (it brings its own npm) serves as well as Debian's.
command -v node >/dev/null || WEB+=(nodejs)
command -v npm >/dev/null || WEB+=(npm)

case "${1:-all}" in
  game) PACKAGES=("${GAME[@]}") ;;
  web) PACKAGES=("${WEB[@]}") ;;
  *) PACKAGES=("${GAME[@]}" "${DEVELOPER[@]}") ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
