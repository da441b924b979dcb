/*
 * Turns a catalogue record's picture names into sprites. A remote name goes through the data
 * folder and the picture cache, a local one through the engine's resources, and both fall back to
 * a named default resource. The member functions choose the icon or the large picture and hand
 * over to the static GetSprite, which turns exceptions into a logged null.
 */
#include "sdk/selfads/SelfAd.h"

#include <cmath>
#include <exception>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/PictureCache.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "sdk/tools/FileMgr.h"
#include "sdk/tools/SdkTools.h"

namespace VelSDK::SelfAds {

namespace {

// The type asked for is Sprite, which is what makes the static cast of the untyped result valid.
// The error text is dropped, so a missing resource shows up here just as null.
std::shared_ptr<engine::Sprite> LoadSpriteResource(const std::string& name) {
    std::string error;
    auto sprite = engine::Engine::current().resources().LoadErased(
        typeid(engine::Sprite), std::string(SelfAd::ImagePath) + name, error, true);
    return std::static_pointer_cast<engine::Sprite>(sprite);
}

// Decoded pictures kept: a few panels' and icons' worth.
constexpr size_t kMaxKeptPictures = 32;
// 64 shifted by 20 bits is 67,108,864 bytes, or 64 MiB.
constexpr uint64_t kMaxKeptBytes = uint64_t{64} << 20;

// The picture of a remote game's data file, or null when there is none yet or it is no
// picture (both show the fallback). Decoded no larger than `image` is drawn.
std::shared_ptr<engine::Sprite> LoadDataFileSprite(const SelfAdText& fileName,
                                                   const engine::Image* image) {
    if (!fileName) return nullptr;
    std::string path = Tools::SdkTools::PathForPicture(std::string(*fileName));
    if (path.empty()) {
        engine::Log::Warning("SelfAds: picture file name refused, the fallback is shown");
        return nullptr;
    }
    Tools::FileMgr fileMgr;
    if (!fileMgr.Exists(path)) return nullptr;
    // Without a usable drawn size the bounds stay at the engine's largest texture side, so they
    // ask for no reduction below that.
    int width = engine::Texture::kMaxDimension, height = engine::Texture::kMaxDimension;
    bool keepShape = false;
    if (image) {
        const engine::Vec2 drawn = image->ScreenSize();
        // An image not laid out yet (no size) gets the picture whole.
        if (drawn.x >= 1 && drawn.y >= 1) {
            // Rounded up so that the bound is not smaller than the drawn area: 99.2 by 50 gives
            // 100 by 50.
            width = static_cast<int>(std::ceil(drawn.x));
            height = static_cast<int>(std::ceil(drawn.y));
        }
        keepShape = image->preserveAspect();
    }
    std::string why;
    auto texture = SelfAd::Pictures().Get(path, width, height, keepShape, &why);
    if (!texture) {
        engine::Log::Error("SelfAds: " + path + ": " + why);
        return nullptr;
    }
    engine::Rect all(0, 0, static_cast<float>(texture->width()),
                     static_cast<float>(texture->height()));
    // The sprite is new on each call, but its texture is the one returned by the cache, so showing
    // a game again does not need another decode while the entry is kept.
    return engine::Sprite::Create(texture, all, {0, 0});
}

}  // namespace

engine::PictureCache& SelfAd::Pictures() {
    static engine::PictureCache pictures(kMaxKeptPictures, kMaxKeptBytes);
    return pictures;
}

std::shared_ptr<engine::Sprite> SelfAd::GetSprite(bool isRemote, const SelfAdText& fileName,
                                                  const std::string& defaultFileName) {
    return GetSprite(isRemote, fileName, defaultFileName, nullptr);
}

std::shared_ptr<engine::Sprite> SelfAd::GetSprite(bool isRemote, const SelfAdText& fileName,
                                                  const std::string& defaultFileName,
                                                  const engine::Image* image) {
    try {
        std::shared_ptr<engine::Sprite> sprite =
            isRemote ? LoadDataFileSprite(fileName, image) : LoadSpriteResource(Str(fileName));
        // Reached for a missing name, a missing file and a failed decode alike. An exception skips
        // this step and yields null.
        if (!sprite) sprite = LoadSpriteResource(defaultFileName);
        return sprite;
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return nullptr;
    }
}

bool SelfAd::HasPicture(bool isRemote, const SelfAdText& fileName) {
    // An empty local name would otherwise look up the bare resource folder.
    if (!fileName || fileName->empty()) return false;
    try {
        if (!isRemote) return LoadSpriteResource(Str(fileName)) != nullptr;
        std::string path = Tools::SdkTools::PathForPicture(Str(fileName));
        // A data file is tested for existence and not decoded, which keeps this cheap enough to
        // ask for each game of a list.
        return !path.empty() && Tools::FileMgr().Exists(path);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return false;
    }
}

std::shared_ptr<engine::Sprite> SelfAd::GetSprite(std::span<const uint8_t> bytes) {
    // The starting size has no effect on the result: the rectangle below is measured after
    // LoadImage has filled the texture.
    auto texture = std::make_shared<engine::Texture>(10, 10);
    if (!texture->LoadImage(bytes)) return nullptr;
    engine::Rect all(0, 0, static_cast<float>(texture->width()),
                     static_cast<float>(texture->height()));
    return engine::Sprite::Create(texture, all, {0, 0});
}

std::shared_ptr<engine::Sprite> SelfAd::GetSpriteIcon(const engine::Image* image) const {
    return GetSprite(IsRemote, Icon, DefaultIcon, image);
}

std::shared_ptr<engine::Sprite> SelfAd::GetSpriteImage(const std::string& defaultImage,
                                                       const engine::Image* image) const {
    return GetSprite(IsRemote, Image, defaultImage, image);
}

}  // namespace VelSDK::SelfAds
