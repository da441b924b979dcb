#!/usr/bin/env bash
# Builds the C and C++ libraries of the browser build with Emscripten, from the Debian source
# packages pinned in web/deps.lock, into a cache outside the work tree:
#   ${XDG_CACHE_HOME:-~/.cache}/arrow-web/<key>/prefix
# The key is a hash of the pinned versions, this script and the compiler's version, so a second
# build (another work tree, a later CI run) reuses the prefix. Only static libraries are built, at
# -O2, without tests, examples or documentation, and without threads (the page needs no special
# headers). Sources come from Debian's archive alone, through `apt-get source`.
#
#   scripts/web-deps.sh            build what is missing; the last line printed is the prefix
#   scripts/web-deps.sh --prefix   print the prefix only (built or not)
#   JOBS=N                         parallel compile jobs (default: the number of cores)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
lock="$root/web/deps.lock"
jobs="${JOBS:-$(nproc)}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# Debian's emscripten finds its JavaScript tools (acorn) in Debian's node folder, which a node
# not from Debian does not search.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
command -v emcc >/dev/null || { echo "web-deps: emcc not found (apt-get install emscripten)" >&2; exit 1; }
emver="$(emcc --version | sed -n 1p)"  # sed reads it all: no broken pipe under pipefail
key="$( (cat "$lock" "$0"; echo "$emver") | sha256sum | cut -c1-16)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/arrow-web"
prefix="$cache/$key/prefix"

if [ "${1:-}" = "--prefix" ]; then
    echo "$prefix"
    exit 0
fi
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# The versions, by name: pkg[name]=source package, ver[name]=version.
declare -A pkg ver
while read -r name source version; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    pkg[$name]="$source"
    ver[$name]="$version"
done <"$lock"

# `apt-get source` needs deb-src entries for the suites the machine already installs from.
ensure_deb_src() {
    # grep reads to the end (no -q): an early close would fail the pipe under pipefail.
    if apt-cache showsrc "${pkg[sdl2]}" 2>/dev/null | grep '^Version:' >/dev/null; then return; fi
    local out=/etc/apt/sources.list.d/arrow-web-src.sources
    echo "web-deps: adding deb-src entries for the machine's Debian suites ($out)" >&2
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            grep -qi '^URIs:.*debian' "$f" || continue
            sed -e 's/^Types:.*/Types: deb-src/' "$f"
            echo
        done
        if [ -f /etc/apt/sources.list ]; then
            # One-line entries become deb822 stanzas.
            grep -E '^deb[[:space:]]' /etc/apt/sources.list | grep debian |
                while read -r _ uri suite comps; do
                    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n\n' \
                        "$uri" "$suite" "$comps"
                done
        fi
    } | "${sudo_cmd[@]}" tee "$out" >/dev/null
    "${sudo_cmd[@]}" apt-get update -qq
}

# Fetches one pinned package once, into the shared source folder.
fetch_source() {
    local source="${pkg[$1]}" version="${ver[$1]}"
    local upstream="${version#*:}"
    local dsc="$cache/src/${source}_${upstream}.dsc"
    mkdir -p "$cache/src"
    if [ ! -f "$dsc" ]; then
        ensure_deb_src
        # The cache is root's own folder when run as root: apt's sandbox user could not write it.
        (cd "$cache/src" && apt-get source --download-only -qq -o APT::Sandbox::User="$(id -un)" \
            "$source=$version" >&2) || {
            echo "web-deps: Debian's archive no longer has $source $version; pin the version" \
                "that 'apt-cache showsrc $source' lists in web/deps.lock" >&2
            exit 1
        }
    fi
}

# Unpacks one fetched package; echoes its folder.
unpack() {
    local name="$1" source="${pkg[$1]}" version="${ver[$1]}"
    local upstream="${version#*:}"
    fetch_source "$name"
    local dest="$work/$name"
    rm -rf "$dest"
    dpkg-source --no-check -x "$cache/src/${source}_${upstream}.dsc" "$dest" >/dev/null
    echo "$dest"
}

# Installed in place (the libraries' CMake files name their folder); a prefix without its
# .complete stamp is a broken build and starts again.
work="$cache/$key/work"
stage="$prefix"
rm -rf "$work" "$stage"
mkdir -p "$work" "$stage"
log="$cache/$key/build.log"
: >"$log"
trap 'echo "web-deps: failed; the end of $log:" >&2; tail -n 30 "$log" >&2' ERR
echo "web-deps: building the browser libraries into $prefix (log: $log)" >&2

# -O2 reaches the libraries' own objects through the Release flags, not the configure checks:
# each check links a test program, and an optimised link costs twice as long.
cm() {  # cm SOURCE_DIR [cmake options]: configure, build and install one CMake project
    local src="$1"
    shift
    local b="$src/_build"
    emcmake cmake -S "$src" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS="-fexceptions" -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" \
        -DCMAKE_FIND_ROOT_PATH="$stage" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >>"$log" 2>&1
    cmake --build "$b" -j "$jobs" >>"$log" 2>&1
    cmake --install "$b" >>"$log" 2>&1
}
step() { echo "web-deps: $1" >&2; }

t0=$SECONDS
# Every source first, one at a time (apt's own locks), then two lanes side by side: most of a
# library's time is its configure checks, which run one at a time.
for name in "${!pkg[@]}"; do fetch_source "$name"; done
lane() {  # lane NAME FUNCTION: runs it with a log of its own, in the background
    (
        log="$cache/$key/build-$1.log"
        : >"$log"
        trap 'echo "web-deps: $1 failed; the end of $log:" >&2; tail -n 30 "$log" >&2' ERR
        "$2"
    ) &
}
sdl_core() {
    step "SDL2"
    src="$(unpack sdl2)"
    # No pthreads: SDL keeps its single-threaded mutexes, and SDL_CreateThread reports an error.
    cm "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF

}
base_libraries() {
    step "zlib"
    src="$(unpack zlib)"
    (cd "$src" && CFLAGS="-O2" emconfigure ./configure --static --prefix="$stage" >>"$log" 2>&1 &&
        emmake make -j "$jobs" libz.a >>"$log" 2>&1 && emmake make install >>"$log" 2>&1)

    step "libpng"
    src="$(unpack libpng)"
    cm "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$stage"

    step "libjpeg-turbo"
    src="$(unpack libjpeg)"
    # CMake's type-size check misreads Emscripten's output (size_t came out as 9): wasm32's sizes
    # are given. Its tools cannot be switched off: build the static library alone and install it by hand.
    emcmake cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DCMAKE_INSTALL_PREFIX="$stage" \
        -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 >>"$log" 2>&1
    cmake --build "$src/_build" -j "$jobs" --target jpeg-static >>"$log" 2>&1
    mkdir -p "$stage/include" "$stage/lib"
    cp "$src/_build/libjpeg.a" "$stage/lib/"
    cp "$src/_build/jconfig.h" "$src/jerror.h" "$src/jmorecfg.h" "$src/jpeglib.h" "$stage/include/"

    step "freetype"
    src="$(unpack freetype)"
    cm "$src" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
        -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$stage"

}
sdl_libraries() {  # after the pictures' and fonts' libraries
    step "SDL2_image"
    src="$(unpack sdl2_image)"
    cm "$src" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
        -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
        -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
        -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DPNG_PNG_INCLUDE_DIR="$stage/include" \
        -DJPEG_INCLUDE_DIR="$stage/include" -DJPEG_LIBRARY="$stage/lib/libjpeg.a"

    step "SDL2_ttf"
    src="$(unpack sdl2_ttf)"
    cm "$src" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF

    step "SDL2_mixer"
    src="$(unpack sdl2_mixer)"
    # The game's sounds are WAV files: every other codec stays out.
    cm "$src" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
        -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON

}
other_libraries() {
    step "box2d"
    src="$(unpack box2d)"
    cm "$src" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

    step "sqlite3"
    src="$(unpack sqlite3)"
    # The amalgamation is generated with the host's compiler and tclsh, then compiled for the browser.
    (cd "$src" && mkdir -p _host && cd _host && ../configure --disable-tcl >>"$log" 2>&1 &&
        make -j "$jobs" sqlite3.c >>"$log" 2>&1)
    emcc -O2 -DNDEBUG -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
        -c "$src/_host/sqlite3.c" -o "$work/sqlite3.o" >>"$log" 2>&1
    emar rcs "$stage/lib/libsqlite3.a" "$work/sqlite3.o"
    cp "$src/_host/sqlite3.h" "$src/_host/sqlite3ext.h" "$stage/include/"

    step "pugixml"
    src="$(unpack pugixml)"
    cm "$src" -DPUGIXML_BUILD_TESTS=OFF

    step "fmt"
    src="$(unpack fmt)"
    cm "$src" -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_FUZZ=OFF

    step "spdlog"
    src="$(unpack spdlog)"
    cm "$src" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF \
        -DSPDLOG_BUILD_BENCH=OFF

    step "nlohmann-json (headers)"
    src="$(unpack nlohmann_json)"
    cm "$src" -DJSON_BuildTests=OFF -DJSON_Install=ON

    step "CLI11 (headers)"
    src="$(unpack cli11)"
    cm "$src" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF

}
lane sdl sdl_core
sdl=$!
lane base base_libraries
base=$!
wait "$sdl"
wait "$base"
lane sdl-libraries sdl_libraries
sdl=$!
lane others other_libraries
others=$!
wait "$sdl"
wait "$others"

cp "$lock" "$stage/deps.lock"
rm -rf "$work"
touch "$prefix/.complete"
step "done in $((SECONDS - t0)) s"
echo "$prefix"
