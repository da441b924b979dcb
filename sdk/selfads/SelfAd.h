// One promoted game of the self-ads catalogue: its name, store package, the names (and, for a
// remote game, the addresses) of its icon and large picture, its weight and its range on the
// common weight axis. A plain record; the manager's lists own records through shared pointers,
// so a panel that was handed one keeps it valid after a re-parse has dropped it from the lists.
//
// A remote game's picture is decoded once for the size it is drawn at and kept while its data
// file is unchanged (Pictures()); pictures of local games are the engine's resources, which keep
// their own. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/render/Sprite.h"

namespace engine {
class Image;
class PictureCache;
}  // namespace engine

namespace VelSDK::SelfAds {

// A text of the catalogue; null when the catalogue leaves it unset.
using SelfAdText = std::optional<std::string>;

class SelfAd {
  public:
    // Fallback sprites and the resource folder of every self-ad sprite.
    static constexpr const char* DefaultIcon = "DefaultIcon";
    static constexpr const char* DefaultImage1 = "DefaultImage1";
    static constexpr const char* DefaultImage2 = "DefaultImage2";
    static constexpr const char* ImagePath = "SelfAds/Image/";

    // Unset strings are null, as the catalogue leaves them.
    int32_t Id = 0;
    SelfAdText Name;
    SelfAdText Pacakge;
    // Local game: sprite name under ImagePath. Remote game: file name in the data folder.
    SelfAdText Icon;
    SelfAdText IconURL;
    SelfAdText Image;
    SelfAdText ImageURL;
    float Weight = 0;
    float WeightStart = 0;  // inclusive
    float WeightEnd = 0;    // exclusive: WeightStart + Weight
    bool IsRemote = false;

    // The text, or "" when it is unset.
    static std::string Str(const SelfAdText& text) {
        return text ? std::string(*text) : std::string();
    }

    // WeightStart <= weight < WeightEnd.
    bool IsInWeight(float weight) const { return WeightStart <= weight && weight < WeightEnd; }

    // Remote: the decoded data file `fileName`; local: the resource ImagePath + `fileName`.
    // Without one (missing, or a file that does not decode as a picture within the engine's
    // limits), the resource ImagePath + `defaultFileName`; null when that is missing too.
    static std::shared_ptr<engine::Sprite> GetSprite(bool isRemote, const SelfAdText& fileName,
                                                     const std::string& defaultFileName);
    // The same for a picture shown on `image`: a data file is decoded no larger than the image
    // is drawn now (its own shape kept when the image keeps it), and kept for the next time.
    static std::shared_ptr<engine::Sprite> GetSprite(bool isRemote, const SelfAdText& fileName,
                                                     const std::string& defaultFileName,
                                                     const engine::Image* image);
    // The decoded pictures of data files, kept while their files are unchanged.
    static engine::PictureCache& Pictures();
    // A new sprite over the whole decoded picture, pivot at its lower left; null (logged) when
    // the bytes are not a PNG or JPEG picture within the engine's limits.
    static std::shared_ptr<engine::Sprite> GetSprite(std::span<const uint8_t> bytes);
    // Whether the game's own picture `fileName` is there, so that no fallback is shown: for a
    // remote game its data file (under a name the data folder accepts), for a local one the
    // resource. Not cached; for diagnostics.
    static bool HasPicture(bool isRemote, const SelfAdText& fileName);
    // `image`: where it is shown (see GetSprite); null for the picture at its own size.
    std::shared_ptr<engine::Sprite> GetSpriteIcon(const engine::Image* image = nullptr) const;
    std::shared_ptr<engine::Sprite> GetSpriteImage(const std::string& defaultImage,
                                                   const engine::Image* image = nullptr) const;
};

using SelfAdPtr = std::shared_ptr<SelfAd>;

}  // namespace VelSDK::SelfAds
