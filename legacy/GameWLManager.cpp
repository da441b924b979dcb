/*
 * Keeps one entry per package in the catalogue and marks pictures for another read when their file
 * changes.
 */
#include "legacy/GameWLManager.h"

#include <algorithm>

#include "legacy/FileManager.h"

void GameWLManager::addGameWL(GameWL gamewl) {
    // A replaced entry loses its place: adding A, B and A again leaves B, A.
    std::erase_if(gameWLS, [&](const GameWL& old) { return old.package == gamewl.package; });
    gameWLS.push_back(std::move(gamewl));
}

// An entry that failed because its file was missing has an empty stamp, so it is asked for again
// once the file exists.
void GameWLManager::loadTextures() {
    using State = GameWLPicture::State;
    for (GameWL& wl : gameWLS) {
        GameWLPicture& p = wl.picture;
        if (p.state == State::Unknown || p.state == State::Wanted) continue;
        const std::string path = FileManager::PathForPicture(wl.filename);
        if (path.empty()) continue;  // refused for good
        // The picture shown stays until the new one is made.
        if (engine::PictureCache::StampOf(path) != p.stamp) p.state = State::Unknown;
    }
}
