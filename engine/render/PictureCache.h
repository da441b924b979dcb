// Decoded pictures of files, each kept at the size it is drawn at while its file is unchanged
// (same size, modification time and file: a picture saved again by rename is a new file), so
// that a picture shown again costs a look at its file instead of a decode. Pictures that nobody
// else holds go first, least recently used, once the cache is past its count or byte limit; a
// picture still held elsewhere stays counted. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class PictureCache {
  public:
    // What tells one version of a file from another.
    struct Stamp {
        uint64_t size = 0;
        int64_t mtimeNs = 0;
        uint64_t inode = 0, device = 0;
        bool operator==(const Stamp&) const = default;
    };
    // The stamp of a regular file; none for anything else or a file that is not there.
    static std::optional<Stamp> StampOf(const std::filesystem::path& file);

    PictureCache(size_t maxPictures, uint64_t maxBytes);

    // The picture of `file` kept for a drawn size of width x height, while the file still has
    // `stamp`; null otherwise (a picture of an older version of the file is dropped).
    std::shared_ptr<Texture> Find(const std::filesystem::path& file, const Stamp& stamp, int width,
                                  int height);
    // The size of the picture in `file` as recorded with any of its pictures of this `stamp`.
    bool SourceSize(const std::filesystem::path& file, const Stamp& stamp, int& width,
                    int& height) const;
    // Keeps `texture`, the picture of `file` (sourceWidth x sourceHeight in the file) made for a
    // drawn size of width x height.
    void Put(const std::filesystem::path& file, const Stamp& stamp, int sourceWidth,
             int sourceHeight, int width, int height, std::shared_ptr<Texture> texture);
    // Drops pictures nobody else holds until `bytes` more fit in the byte limit; whether they do.
    bool MakeRoom(uint64_t bytes);

    // The picture of `file` for a drawn size of width x height: decoded to that size, each side
    // at most the picture's own, or with `keepShape` to the largest size of its own shape that
    // fits inside; from the cache while the file is unchanged (a picture made for a size within
    // a tenth of this one serves), else read and decoded now. Null, with the reason, for a file
    // that is missing or no picture.
    std::shared_ptr<Texture> Get(const std::filesystem::path& file, int width, int height,
                                 bool keepShape, std::string* error = nullptr);

    // Bytes of the kept pictures' pixels.
    uint64_t bytes() const;
    size_t size() const { return entries_.size(); }
    uint64_t maxBytes() const { return maxBytes_; }
    // Pictures Get has decoded (diagnostics and tests).
    int decodes() const { return decodes_; }
    void Clear() { entries_.clear(); }

  private:
    struct Entry {
        std::string file;
        Stamp stamp;
        int sourceWidth = 0, sourceHeight = 0;
        int width = 0, height = 0;  // the size it was made for
        std::shared_ptr<Texture> texture;
        uint64_t lastUse = 0;
    };
    // A kept picture of `file` (already checked against its stamp) within a tenth of width x
    // height: an icon that pulses is not made again for each size it passes through.
    std::shared_ptr<Texture> FindNear(const std::string& file, int width, int height);
    // Drops unheld pictures, least recently used first, while past a limit with `extra` bytes.
    void Trim(uint64_t extra);

    size_t maxPictures_;
    uint64_t maxBytes_;
    uint64_t clock_ = 0;
    int decodes_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace engine
