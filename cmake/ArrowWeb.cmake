# The browser build's page: build-web/site/ holds index.html, the game's script (arrow.js), its
# module (arrow.wasm) and the packed assets (arrow.data), and runs from any static file server.
# No threads and no SharedArrayBuffer, so the page needs no special headers (a portal's iframe).

set(ARROW_WEB_SITE "${CMAKE_BINARY_DIR}/site")

# C++ exceptions are caught in the browser too (the readers and the engine's frame guard rely on
# them): every object and the link use Emscripten's exception catching. Included before the
# targets, so that this applies to all of them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Optimised for size: a game portal counts every byte of the first load, and -O3's inlining makes
# the module a third larger for no frame time the bot's play can tell.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Os")
# Emscripten 3.1.6's libc++ has its coroutines in <experimental/coroutine> only, which its clang
# warns about on every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)

file(WRITE "${CMAKE_BINARY_DIR}/web-library-funcs.json"
     "[\"$dynCall\", \"$autoResumeAudioContext\"]\n")

function(arrow_web_page target)
  set_target_properties(${target} PROPERTIES
    SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${ARROW_WEB_SITE}")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sEXIT_RUNTIME=0
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    # FS lets the page and its test look at the data folder; the rest serve the EM_JS bridges.
    "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
    # SDL's audio calls these library functions from its own scripts (a file: "$" names survive
    # no shell quoting).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json"
    # The assets are packed beside the module and mounted read-only at /assets.
    "--preload-file=${PROJECT_SOURCE_DIR}/assets@/assets"
    "--exclude-file=*.md")
  # The packed assets change the output without touching a source: relink when they change.
  file(GLOB_RECURSE arrow_web_assets CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arrow_web_assets})
  configure_file("${PROJECT_SOURCE_DIR}/web/index.html" "${ARROW_WEB_SITE}/index.html" COPYONLY)
endfunction()
