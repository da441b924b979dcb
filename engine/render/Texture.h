// Pictures in memory: RGBA pixels decoded from PNG or JPEG bytes (SDL2_image), with a bilinear
// resize and PNG/JPEG encoding. Decoding refuses hostile input: pictures larger than 4096 x 4096
// or 64 MiB decoded, and corrupt or truncated bytes (checked from the headers before decoding).
// The renderer makes its own copy on the graphics device when the texture is first drawn, so a
// texture can be made, decoded and resized without any window. Main thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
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

    // Replaces the picture with the decoded bytes. On failure logs the reason, returns false and
    // leaves the picture as it was.
    bool LoadImage(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // Resamples to width x height with a bilinear filter (pixel centres aligned). False (logged)
    // for a size outside 1..kMaxDimension.
    bool Resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA bytes, rows from the top, width * 4 bytes a row.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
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
    // Renderer use: uids of textures with device copies destroyed since the last call.
    static std::vector<uint64_t> TakeReleased();

  private:
    // LoadImage without the log line.
    bool Adopt(std::span<const uint8_t> bytes, std::string& why);

    void Changed() { ++version_; }

    int width_ = 1, height_ = 1;
    std::vector<uint8_t> pixels_;
    uint64_t uid_;
    uint64_t version_ = 1;
    mutable std::atomic<bool> uploaded_{false};
};

}  // namespace engine
