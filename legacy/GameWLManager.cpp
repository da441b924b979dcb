#include "legacy/GameWLManager.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/Log.h"
#include "legacy/FileManager.h"
#include "legacy/WLTAds.h"

void GameWLManager::addGameWL(GameWL gamewl) {
    std::erase_if(gameWLS, [&](const GameWL& old) { return old.package == gamewl.package; });
    gameWLS.push_back(std::move(gamewl));
}

void GameWLManager::loadTextures() {
    for (GameWL& wl : gameWLS) {
        wl.texture = std::make_shared<engine::Texture>(1, 1);
        try {
            std::string path = FileManager::PathForPicture(wl.filename);
            if (path.empty()) throw std::runtime_error("the file name is refused");
            std::vector<std::uint8_t> bytes = FileManager::ReadFile(path);
            std::string error;
            if (!wl.texture->LoadImage(bytes, &error)) throw std::runtime_error(error);
            int w = static_cast<int>(static_cast<float>(wl.texture->width()) * WLTAds::xScale);
            int h = static_cast<int>(static_cast<float>(wl.texture->height()) * WLTAds::yScale);
            if (!wl.texture->Resize(w, h))
                throw std::runtime_error("cannot scale to " + std::to_string(w) + "x" +
                                         std::to_string(h));
        } catch (const std::exception& e) {
            wl.texture = nullptr;
            engine::Log::Error(std::string("WLTAds: no picture for ") + wl.filename + ": " +
                               e.what());
        }
    }
}
