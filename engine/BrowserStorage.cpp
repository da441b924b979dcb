/*
 * Ties the page's file system to the browser's persistent storage. Mount starts the load, and its
 * answer marks the storage as mounted and installs the hook that asks for a copy after an atomic
 * write. Requests go through one shared State, which lets a single copy run and folds later asks
 * into one follow-up. The browser answers later through the exported C functions at the end, so no
 * caller waits for a copy.
 */
#include "engine/BrowserStorage.h"

#include <cstdlib>
#include <string>
#include <utility>

#include <emscripten.h>

#include "engine/BrowserPage.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {

namespace {

struct State {
    std::function<void(bool, const std::string&)> ready;
    bool mounted = false;
    bool inFlight = false;
    // Set when a request arrives during a copy: five requests in that time still lead to one
    // further copy.
    bool again = false;
    int syncs = 0;
};

State& TheState() {
    static State state;
    return state;
}

// clang-format off
EM_JS(void, ArrowMountStorage, (const char* folder), {
    var dir = UTF8ToString(folder);
    var fail = function(text) {
        var size = lengthBytesUTF8(text) + 1;
        // The message is handed over with the call below: arrow_storage_loaded copies it into a
        // string and frees it.
        var p = _arrow_engine_alloc(size);
        stringToUTF8(text, p, size);
        _arrow_storage_loaded(0, p);
    };
    try {
        try { FS.mkdirTree(dir); } catch (e) {}
        FS.mount(IDBFS, {}, dir);
    } catch (e) {
        fail("" + e);
        return;
    }
    // Persistent storage is not evicted under pressure; browsers may say no, and that is kept.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function() {});
    FS.syncfs(true, function(err) {
        if (err) {
            fail("" + (err.message || err.errno || err));
        } else {
            _arrow_storage_loaded(1, 0);
        }
    });
});

EM_JS(void, ArrowSyncStorage, (), {
    FS.syncfs(false, function(err) {
        if (err) console.error("arrow: saving to the browser's storage failed: " + (err.message || err.errno || err));
        _arrow_storage_synced(err ? 0 : 1);
    });
});

EM_JS(void, ArrowWatchPageClose, (), {
    // A hidden page may be closed without another word: its data goes to storage first.
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState === "hidden") _arrow_storage_request();
    });
    window.addEventListener("pagehide", function() { _arrow_storage_request(); });
});
// clang-format on

void StartSync() {
    State& s = TheState();
    s.inFlight = true;
    // Cleared before the copy starts, so a request made from here on gets a copy of its own.
    s.again = false;
    ArrowSyncStorage();
}

void AfterWrite(const std::filesystem::path&) {
    BrowserStorage::RequestSync();
}

}  // namespace

void BrowserStorage::Mount(const std::filesystem::path& folder,
                           std::function<void(bool, const std::string&)> ready) {
    TheState().ready = std::move(ready);
    ArrowMountStorage(folder.c_str());
}

void BrowserStorage::RequestSync() {
    State& s = TheState();
    // Before a successful mount there is nothing to copy to, so early requests are dropped.
    if (!s.mounted) return;
    if (s.inFlight) {
        s.again = true;
        return;
    }
    StartSync();
}

int BrowserStorage::syncs() {
    return TheState().syncs;
}

}  // namespace engine

extern "C" {

EMSCRIPTEN_KEEPALIVE void arrow_storage_loaded(int ok, char* error) {
    using namespace engine;
    State& s = TheState();
    std::string why = ok ? std::string() : std::string(error ? error : "unknown error");
    if (!ok && error) std::free(error);
    s.mounted = ok != 0;
    if (ok) {
        afterAtomicWrite = &AfterWrite;
        ArrowWatchPageClose();
    }
    // Moved out first, so a callback that sets a new `ready` doesn't overwrite itself while it
    // runs.
    if (auto ready = std::move(s.ready)) ready(ok != 0, why);
}

EMSCRIPTEN_KEEPALIVE void arrow_storage_synced(int ok) {
    using namespace engine;
    State& s = TheState();
    s.inFlight = false;
    if (ok) {
        ++s.syncs;
        BrowserPage::SetValue("arrowStorageSynced", std::to_string(s.syncs));
    }
    // Runs after a failed copy too, because the request that came in meanwhile still needs its
    // own.
    if (s.again) StartSync();
}

EMSCRIPTEN_KEEPALIVE void arrow_storage_request() {
    engine::BrowserStorage::RequestSync();
}

}  // extern "C"
