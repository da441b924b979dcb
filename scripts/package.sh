#!/usr/bin/env bash
# Builds the Debian package from the game-only build that scripts/run.sh uses (build-game/: no
# tests, benchmarks or development tools), checks it, and leaves it as
# build-game/arrow_<version>_<arch>.deb.
# Checks: lintian reports no error; desktop-file-validate and appstreamcli validate (offline)
# pass on the files it installs; its run-time dependencies name no compiler, -dev or test
# package; the program it installs, unpacked elsewhere, runs headless from another folder and
# refuses the development tools it leaves out.
#   scripts/package.sh        (sudo apt install ./build-game/arrow_*.deb installs it)
set -euo pipefail
export ARROW_LOOPBACK_ONLY=1
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-game"
# Debian's games go to /usr/games; the program finds /usr/share/arrow from there all the same.
# The same configuration as scripts/run.sh's, so that the two share one build.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DARROW_DEVELOPER=OFF -DARROW_WERROR=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
ninja -C "$build" -j "${ARROW_JOBS:-$(nproc 2>/dev/null || echo 2)}"
rm -f "$build"/arrow_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/arrow_*.deb)"
echo "package: $deb"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

depends="$(dpkg-deb -f "$deb" Depends)"
echo "package: depends on $depends"
names="$(sed 's/([^)]*)//g; s/|/,/g' <<<"$depends" | tr ',' '\n' | tr -d ' ')"
if grep -Eq -- '-dev$|gtest|gmock|benchmark|httplib|^(gcc|g\+\+|clang|cmake|ninja-build)(-[0-9.]+)?$' \
    <<<"$names"; then
  fail "a build or test package among the run-time dependencies"
fi
# Every library the program loads comes from a declared dependency.
dpkg-deb -x "$deb" "$tmp/root"
closure="$(apt-cache depends --recurse --important $names 2>/dev/null | grep -v '^ ' || true)"
owners=()
for lib in $(ldd "$tmp/root/usr/games/arrow" | awk '/=> \//{print $3}'); do
  owner="$(dpkg -S "$(readlink -f "$lib")" 2>/dev/null | head -1 | cut -d: -f1)" ||
    owner="$(dpkg -S "$lib" 2>/dev/null | head -1 | cut -d: -f1)" || true
  [ -n "$owner" ] && owners+=("$owner:$lib")
done
# A package that provides a named virtual one counts as named, with what it needs.
for entry in "${owners[@]}"; do
  owner="${entry%%:*}"
  provides="$(dpkg-query -W -f='${Provides}' "$owner" | sed 's/([^)]*)//g' | tr ',' '\n' | tr -d ' ')"
  if grep -qxF -f <(printf '%s\n' $names) <<<"$provides"; then
    closure+=$'\n'"$(apt-cache depends --recurse --important "$owner" 2>/dev/null | grep -v '^ ' || true)"
  fi
done
for entry in "${owners[@]}"; do
  owner="${entry%%:*}" lib="${entry#*:}"
  grep -qx -- "$owner" <<<"$closure" || fail "$lib ($owner) is not among the dependencies"
done

lintian --tag-display-limit 0 "$deb" >"$tmp/lintian" 2>&1 || true
cat "$tmp/lintian"
if grep -q '^E:' "$tmp/lintian"; then fail "lintian reports errors"; fi
desktop-file-validate "$tmp/root/usr/share/applications/com.tallowby.arrow.tw.desktop"
appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/com.tallowby.arrow.tw.metainfo.xml"

mkdir "$tmp/elsewhere"
(cd "$tmp/elsewhere" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$tmp/root/usr/games/arrow" --headless --frames 120 --data-dir "$tmp/data" -q) ||
  fail "the packaged program did not run"
# The player's build leaves the development tools out, and says so.
set +e
"$tmp/root/usr/games/arrow" --headless --autoplay --data-dir "$tmp/data" 2>"$tmp/autoplay"
code=$?
set -e
[ "$code" = 2 ] && grep -q "leaves the development tools out" "$tmp/autoplay" ||
  fail "the packaged program did not refuse --autoplay (exit $code)"
echo "package: ok"
