// The data folder in the browser: a folder of the page's file system kept in the browser's
// persistent storage (IndexedDB, through Emscripten's IDBFS). It is loaded before the game starts,
// and copied back after every atomic write (engine::afterAtomicWrite), when the page is hidden or
// closed, and every few seconds for the files written in place (the analytics database, the log).
// Each copy is one IndexedDB transaction, so a record is either the old one or the new one. One
// copy runs at a time; asks made meanwhile are served by one more copy after it. Browser build
// only (BrowserStorage.cpp); main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class BrowserStorage {
  public:
    // Mounts persistent storage at `folder` and loads it; `ready` runs once that is done (later,
    // never before Mount returns), with the error's text when it failed (the game then plays
    // without saving, and says so).
    static void Mount(const std::filesystem::path& folder,
                      std::function<void(bool ok, const std::string& error)> ready);
    // Copies the folder to persistent storage soon.
    static void RequestSync();
    // Copies made so far (also window.arrowStorageSynced).
    static int syncs();
};

}  // namespace engine
