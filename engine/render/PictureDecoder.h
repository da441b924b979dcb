// Decodes a PNG or JPEG picture a few rows at a time, shrunk on the way to the size it is drawn
// at: a large picture never exists in memory at its own size (an interlaced PNG excepted, which
// needs all of its passes), and a frame can give the decode a bounded share of its time. JPEG
// pictures are shrunk by libjpeg itself (1/2, 1/4 or 1/8) before the rest is averaged. The bytes
// are checked as Texture checks them (formats, limits, pictures cut short). Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class PictureDecoder {
  public:
    PictureDecoder();
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // The largest size inside maxWidth x maxHeight with the shape of a width x height picture,
    // and never larger than the picture itself (at least 1 x 1).
    static void FitInside(int width, int height, int maxWidth, int maxHeight, int& outWidth,
                          int& outHeight);

    // Prepares to decode `bytes` to width x height, each at most the picture's own (a larger
    // size is cut to it: enlarging is the caller's choice). False, with the reason, for bytes
    // that are no picture within the limits.
    bool Begin(std::vector<uint8_t> bytes, int width, int height, std::string* error = nullptr);
    // Decodes about `pixelBudget` pixels of the picture (at least one row), stopping early once
    // `maxSeconds` have passed (a busy machine); true once the picture is finished or has failed.
    bool Step(uint64_t pixelBudget, double maxSeconds = std::numeric_limits<double>::infinity());
    bool done() const { return done_; }
    bool failed() const { return done_ && !result_; }
    const std::string& error() const { return error_; }
    // The picture's own size, known from Begin.
    int sourceWidth() const { return sourceWidth_; }
    int sourceHeight() const { return sourceHeight_; }
    // The finished picture (null while decoding or after a failure); taken once.
    std::shared_ptr<Texture> Take() { return std::move(result_); }

    // All at once: `bytes` decoded to fit inside maxWidth x maxHeight (shape kept, never
    // enlarged). Null, with the reason, when they are refused.
    static std::shared_ptr<Texture> DecodeToFit(std::span<const uint8_t> bytes, int maxWidth,
                                                int maxHeight, std::string* error = nullptr);

  private:
    struct Png;
    struct Jpeg;
    class Shrinker;

    void Fail(std::string why);
    void Finish();

    std::vector<uint8_t> bytes_;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    int width_ = 0, height_ = 0;
    bool done_ = false;
    std::string error_;
    std::unique_ptr<Png> png_;
    std::unique_ptr<Jpeg> jpeg_;
    std::unique_ptr<Shrinker> shrinker_;
    std::shared_ptr<Texture> result_;
};

}  // namespace engine
