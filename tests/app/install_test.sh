#!/usr/bin/env bash
# [App][Install] `cmake --install` into a temporary prefix, the prefix moved elsewhere, and the
# installed program started from another working folder: it finds its own assets, and --assets
# and ARROW_ASSETS_DIR still override them.
#   install_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake="$1" build="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

env -u DESTDIR "$cmake" --install "$build" --prefix "$tmp/prefix" >/dev/null
mv "$tmp/prefix" "$tmp/moved"
p="$tmp/moved"
id=com.tallowby.arrow.tw
for f in bin/arrow share/arrow/Resources/Scenes share/arrow/StreamingAssets/appConfig.json \
    share/arrow/icon.png share/arrow/Resources/Fonts/DejaVuSans.ttf \
    share/arrow/Resources/Fonts/DejaVuSans-Bold.ttf share/arrow/Resources/Fonts/LICENSE.txt \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/man/man6/arrow.6.gz \
    share/doc/arrow/LICENSE share/doc/arrow/NOTICE share/doc/arrow/copyright \
    share/doc/arrow/changelog.gz; do
  [ -e "$p/$f" ] || fail "$f is not installed"
done
for s in 16 24 32 48 64 128 256 512; do
  [ -f "$p/share/icons/hicolor/${s}x${s}/apps/$id.png" ] || fail "no ${s}x${s} icon"
done

# One version: the program's, the metadata's release and the manual page's.
version="$("$p/bin/arrow" --version)"
version="${version#arrow }"
grep -q "<release version=\"$version\"" "$p/share/metainfo/$id.metainfo.xml" ||
  fail "the metadata's release is not $version"
gzip -dc "$p/share/man/man6/arrow.6.gz" | grep -q "\"arrow $version\"" ||
  fail "the manual page is not of $version"

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
run() {
  env -u ARROW_ASSETS_DIR -u ARROW_DATA_DIR ARROW_LOOPBACK_ONLY=1 SDL_VIDEODRIVER=offscreen \
    SDL_AUDIODRIVER=dummy "$p/bin/arrow" --headless --frames 5 "$@"
}
run --data-dir "$tmp/data" --verbose 2>"$tmp/err" || fail "the installed program failed: $(cat "$tmp/err")"
grep -q "arrow: assets $p/share/arrow, data $tmp/data" "$tmp/err" ||
  fail "it did not use its own assets: $(grep 'arrow: assets' "$tmp/err")"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "it wrote into the working folder: $(ls -A)"

rc=0
run --data-dir "$tmp/data2" --assets "$tmp/none" 2>"$tmp/err" || rc=$?
[ "$rc" -eq 4 ] && grep -q "$tmp/none" "$tmp/err" || fail "--assets did not override (exit $rc)"
rc=0
ARROW_ASSETS_DIR="$tmp/none" "$p/bin/arrow" --headless --frames 5 --data-dir "$tmp/data3" \
  2>"$tmp/err" || rc=$?
[ "$rc" -eq 4 ] && grep -q "$tmp/none" "$tmp/err" || fail "ARROW_ASSETS_DIR did not override (exit $rc)"
echo "install test: ok"
