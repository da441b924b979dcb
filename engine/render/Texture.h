// Pictures in memory: RGBA pixels decoded from PNG or JPEG bytes (SDL2_image), with a bilinear
// resize and PNG/JPEG encoding. Decoding refuses hostile input: pictures larger than 4096 x 4096
// or 64 MiB decoded, and corrupt or truncated bytes (checked from the headers before decoding).
// The renderer makes its own copy on the graphics device when the texture is first drawn, so a
// texture can be made, decoded and resized without any window. A picture opened from a file
// (FromAsset) decodes when its pixels are first needed and gives them up once the renderer has
// its copy: a picture is held once, on the device, and read from its file again only if asked
// for. Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// One pixel, 8 bits a channel.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
    static Color32 From(Color c);
    Color ToColor() const { return Color::FromBytes(r, g, b, a); }
};

class Texture {
  public:
    static constexpr int kMaxDimension = 4096;
    static constexpr uint64_t kMaxDecodedBytes = 64ULL * 1024 * 1024;

    // A width x height picture filled with `fill` (sizes are clamped to 1..kMaxDimension).
    explicit Texture(int width = 1, int height = 1, Color32 fill = {255, 255, 255, 255});
    ~Texture();
    Texture(const Texture& other);
    Texture& operator=(const Texture&) = delete;

    // Decodes PNG or JPEG bytes; null when they are refused (the reason in `error` and logged).
    static std::shared_ptr<Texture> FromBytes(std::span<const uint8_t> bytes,
                                              std::string* error = nullptr);
    // The same for a picture file; the logged reason names the file.
    static std::shared_ptr<Texture> FromFile(const std::filesystem::path& file,
                                             std::string* error = nullptr);
    // A picture file checked now (readable, its headers whole, its size within the limits) and
    // decoded when its pixels are first needed; null when refused. For files that stay in place
    // (the game's assets). A decode that fails then logs and leaves a transparent picture.
    static std::shared_ptr<Texture> FromAsset(const std::filesystem::path& file,
                                              std::string* error = nullptr);
    // Checks picture bytes as decoding does (format, whole chunks or segments up to the end,
    // size within the limits) without decoding them; false with the reason in `error`.
    static bool Probe(std::span<const uint8_t> bytes, int* width = nullptr, int* height = nullptr,
                      std::string* error = nullptr);

    // Replaces the picture with the decoded bytes. On failure logs the reason, returns false and
    // leaves the picture as it was.
    bool LoadImage(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // Resamples to width x height with a bilinear filter (pixel centres aligned). False (logged)
    // for a size outside 1..kMaxDimension.
    bool Resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA bytes, rows from the top, width * 4 bytes a row (decoded from the file if need be).
    const std::vector<uint8_t>& pixels() const;
    // The pixels are in memory (not only in the file and on the device).
    bool pixelsResident() const { return resident_; }
    // x from the left, y from the top.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    void Fill(Color32 c);
    // Replaces all pixels (RGBA, rows from the top); false when the sizes do not match.
    bool SetPixels(int width, int height, std::vector<uint8_t> rgba);

    std::vector<uint8_t> EncodeToPNG() const;
    std::vector<uint8_t> EncodeToJPG(int quality = 90) const;
    bool SavePNG(const std::filesystem::path& file) const;

    // Identity and change count, for the renderer's device copies.
    uint64_t uid() const { return uid_; }
    uint64_t version() const { return version_; }
    // Renderer use: this texture has a device copy to release when it goes.
    void MarkUploaded() const { uploaded_ = true; }
    // Renderer use: hands `upload` the pixels in the device's format (SDL_PIXELFORMAT_RGBA32 or
    // ARGB8888; rows of width * 4 bytes), converted in place rather than copied, then restores
    // them, or drops them when the file can give them back.
    void UploadPixels(uint32_t sdlFormat,
                      const std::function<void(const void* pixels)>& upload) const;
    // Renderer use: uids of textures with device copies destroyed since the last call.
    static std::vector<uint64_t> TakeReleased();

  private:
    // LoadImage without the log line.
    bool Adopt(std::span<const uint8_t> bytes, std::string& why);

    // Pixels now differ from any file they came from.
    void Changed() {
        ++version_;
        source_.clear();
    }
    // Decodes a deferred picture from its file.
    void Materialise() const;

    int width_ = 1, height_ = 1;
    mutable std::vector<uint8_t> pixels_;
    mutable bool resident_ = true;
    mutable std::filesystem::path source_;  // the file that holds these exact pixels, if any
    uint64_t uid_;
    uint64_t version_ = 1;
    mutable std::atomic<bool> uploaded_{false};
};

}  // namespace engine
