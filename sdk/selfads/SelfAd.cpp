#include "sdk/selfads/SelfAd.h"

#include <exception>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/Texture.h"
#include "sdk/tools/FileMgr.h"
#include "sdk/tools/SdkTools.h"

namespace VelSDK::SelfAds {

namespace {

std::shared_ptr<engine::Sprite> LoadSpriteResource(const std::string& name) {
    std::string error;
    auto sprite = engine::Engine::current().resources().LoadErased(
        typeid(engine::Sprite), std::string(SelfAd::ImagePath) + name, error, true);
    return std::static_pointer_cast<engine::Sprite>(sprite);
}

// The picture of a remote game's data file, or null when there is none yet or it is no
// picture (both show the fallback).
std::shared_ptr<engine::Sprite> LoadDataFileSprite(const SelfAdText& fileName) {
    if (!fileName) return nullptr;
    std::string path = Tools::SdkTools::PathForPicture(std::string(*fileName));
    if (path.empty()) {
        engine::Log::Warning("SelfAds: picture file name refused, the fallback is shown");
        return nullptr;
    }
    Tools::FileMgr fileMgr;
    if (!fileMgr.Exists(path)) return nullptr;
    auto bytes = fileMgr.ReadFile(path);
    if (!bytes) return nullptr;
    return SelfAd::GetSprite(*bytes);
}

}  // namespace

std::shared_ptr<engine::Sprite> SelfAd::GetSprite(bool isRemote, const SelfAdText& fileName,
                                                  const std::string& defaultFileName) {
    try {
        std::shared_ptr<engine::Sprite> sprite =
            isRemote ? LoadDataFileSprite(fileName) : LoadSpriteResource(Str(fileName));
        if (!sprite) sprite = LoadSpriteResource(defaultFileName);
        return sprite;
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return nullptr;
    }
}

bool SelfAd::HasPicture(bool isRemote, const SelfAdText& fileName) {
    if (!fileName || fileName->empty()) return false;
    try {
        if (!isRemote) return LoadSpriteResource(Str(fileName)) != nullptr;
        std::string path = Tools::SdkTools::PathForPicture(Str(fileName));
        return !path.empty() && Tools::FileMgr().Exists(path);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return false;
    }
}

std::shared_ptr<engine::Sprite> SelfAd::GetSprite(std::span<const uint8_t> bytes) {
    auto texture = std::make_shared<engine::Texture>(10, 10);
    if (!texture->LoadImage(bytes)) return nullptr;
    engine::Rect all(0, 0, static_cast<float>(texture->width()),
                     static_cast<float>(texture->height()));
    return engine::Sprite::Create(texture, all, {0, 0});
}

std::shared_ptr<engine::Sprite> SelfAd::GetSpriteIcon() const {
    return GetSprite(IsRemote, Icon, DefaultIcon);
}

std::shared_ptr<engine::Sprite> SelfAd::GetSpriteImage(const std::string& defaultImage) const {
    return GetSprite(IsRemote, Image, defaultImage);
}

}  // namespace VelSDK::SelfAds
