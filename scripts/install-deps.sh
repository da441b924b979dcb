#!/usr/bin/env bash
# Installs every Debian package that building, running and testing arrow needs.
# Idempotent: does nothing when everything is present; refreshes the package lists only when
# something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ pkg-config ccache clang-format clang-tidy
  # engine
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libbox2d-dev libpng-dev
  libjpeg-dev
  libcurl4-openssl-dev fonts-dejavu-core
  # readers, store, logging, command line
  libpugixml-dev nlohmann-json3-dev libsqlite3-dev libspdlog-dev libfmt-dev libcli11-dev
  # tests, benchmarks and the development server
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  # a virtual display for window tests and screenshots
  xvfb xauth
  # regenerating art (scripts/make_assets.py)
  librsvg2-bin
  # the layer check of the test suite (scripts/check-layers.py)
  python3
)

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
