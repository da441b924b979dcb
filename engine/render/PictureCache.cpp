/*
 * Looks a picture up by file path, file stamp and drawn size, and decodes it when no kept entry
 * serves. Get drives the whole path: it stamps the file, drops entries with another stamp, tries
 * FindNear, and otherwise reads, probes, decodes in one go and hands the result to Put. Put and
 * MakeRoom both go through Trim, which counts a texture as free to drop when the cache holds its
 * sole reference. Recency comes from clock_, a counter raised on each hit and each Put, not from
 * time.
 */
#include "engine/render/PictureCache.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <sys/stat.h>

#include "engine/Files.h"
#include "engine/render/PictureDecoder.h"

namespace engine {

namespace {

// Four bytes a pixel, widened to 64 bits before multiplying so the product is not computed in int.
uint64_t BytesOf(const Texture& t) {
    return static_cast<uint64_t>(t.width()) * static_cast<uint64_t>(t.height()) * 4;
}

// A picture file is checked against its encoded limit before it is read whole.
constexpr size_t kMaxFileBytes = size_t{64} * 1024 * 1024;

}  // namespace

std::optional<PictureCache::Stamp> PictureCache::StampOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    Stamp s;
    s.size = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds joined in one number, so two saves within a second can still differ.
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.inode = static_cast<uint64_t>(st.st_ino);
    s.device = static_cast<uint64_t>(st.st_dev);
    return s;
}

PictureCache::PictureCache(size_t maxPictures, uint64_t maxBytes)
    : maxPictures_(maxPictures), maxBytes_(maxBytes) {}

// Wants the exact size, unlike Get, which accepts a near one through FindNear.
std::shared_ptr<Texture> PictureCache::Find(const std::filesystem::path& file, const Stamp& stamp,
                                            int width, int height) {
    const std::string key = file.string();
    std::erase_if(entries_, [&](const Entry& e) { return e.file == key && !(e.stamp == stamp); });
    for (Entry& e : entries_) {
        if (e.file == key && e.width == width && e.height == height) {
            e.lastUse = ++clock_;
            return e.texture;
        }
    }
    return nullptr;
}

std::shared_ptr<Texture> PictureCache::FindNear(const std::string& file, int width, int height) {
    // Whole-number form of 90% to 110%: for a wanted 100, sizes 90 to 110 pass; below 10 just the
    // same size does.
    auto near = [](int have, int want) { return have * 10 >= want * 9 && have * 10 <= want * 11; };
    Entry* best = nullptr;
    for (Entry& e : entries_) {
        if (e.file != file || !near(e.width, width) || !near(e.height, height)) continue;
        // The closest width wins and the height merely has to pass; on a tie the earlier entry
        // stays.
        if (!best || std::abs(e.width - width) < std::abs(best->width - width)) best = &e;
    }
    if (!best) return nullptr;
    best->lastUse = ++clock_;
    return best->texture;
}

bool PictureCache::SourceSize(const std::filesystem::path& file, const Stamp& stamp, int& width,
                              int& height) const {
    const std::string key = file.string();
    for (const Entry& e : entries_) {
        if (e.file == key && e.stamp == stamp) {
            width = e.sourceWidth;
            height = e.sourceHeight;
            return true;
        }
    }
    return false;
}

void PictureCache::Put(const std::filesystem::path& file, const Stamp& stamp, int sourceWidth,
                       int sourceHeight, int width, int height, std::shared_ptr<Texture> texture) {
    if (!texture) return;
    const std::string key = file.string();
    // Older versions go, and so does an entry of the same size, so a file has at most one entry
    // per size.
    std::erase_if(entries_, [&](const Entry& e) {
        return e.file == key && (!(e.stamp == stamp) || (e.width == width && e.height == height));
    });
    // Trimming before the push keeps the new entry from being its own victim. It is added even
    // when held pictures leave the cache over its limits.
    Trim(BytesOf(*texture));
    entries_.push_back(
        {key, stamp, sourceWidth, sourceHeight, width, height, std::move(texture), ++clock_});
}

bool PictureCache::MakeRoom(uint64_t bytes) {
    Trim(bytes);
    // Trim also makes room in the count, but the answer speaks of bytes alone.
    return this->bytes() + bytes <= maxBytes_;
}

void PictureCache::Trim(uint64_t extra) {
    // The + 1 is the picture about to come: with a limit of 3 and 3 kept, one goes. If `extra`
    // alone exceeds the limit, the loop ends once no unheld entry is left.
    while (entries_.size() + 1 > maxPictures_ || bytes() + extra > maxBytes_) {
        auto victim = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->texture.use_count() == 1 &&
                (victim == entries_.end() || it->lastUse < victim->lastUse))
                victim = it;
        if (victim == entries_.end()) return;  // everything left is still shown somewhere
        entries_.erase(victim);
    }
}

uint64_t PictureCache::bytes() const {
    uint64_t total = 0;
    for (const Entry& e : entries_)
        total += BytesOf(*e.texture);
    return total;
}

std::shared_ptr<Texture> PictureCache::Get(const std::filesystem::path& file, int width, int height,
                                           bool keepShape, std::string* error) {
    auto target = [&](int sourceWidth, int sourceHeight, int& w, int& h) {
        if (keepShape) {
            PictureDecoder::FitInside(sourceWidth, sourceHeight, width, height, w, h);
        } else {
            // A side of 0 or less becomes 1, and 300 asked of a picture 200 wide gives 200.
            w = std::clamp(width, 1, sourceWidth);
            h = std::clamp(height, 1, sourceHeight);
        }
    };
    std::optional<Stamp> stamp = StampOf(file);
    if (!stamp) {
        if (error) *error = "no picture file " + file.string();
        return nullptr;
    }
    const std::string key = file.string();
    std::erase_if(entries_, [&](const Entry& e) { return e.file == key && !(e.stamp == *stamp); });
    int sourceWidth = 0, sourceHeight = 0, w = 0, h = 0;
    // The target depends on the picture's own size, so a recorded one spares reading the file.
    if (SourceSize(file, *stamp, sourceWidth, sourceHeight)) {
        target(sourceWidth, sourceHeight, w, h);
        if (auto found = FindNear(key, w, h)) return found;
    }
    std::string why;
    std::optional<std::string> text = ReadRegularFile(file, kMaxFileBytes, why);
    if (!text) {
        if (error) *error = why;
        return nullptr;
    }
    std::vector<uint8_t> bytes(text->begin(), text->end());
    text.reset();
    if (!Texture::Probe(bytes, &sourceWidth, &sourceHeight, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    target(sourceWidth, sourceHeight, w, h);
    // Counted before the outcome is known, so failed decodes count too.
    ++decodes_;
    PictureDecoder decoder;
    // Begin reports through `why`, Step through the decoder's error().
    if (!decoder.Begin(std::move(bytes), w, h, &why) ||
        (decoder.Step(std::numeric_limits<uint64_t>::max()), decoder.failed())) {
        if (error) *error = why.empty() ? decoder.error() : why;
        return nullptr;
    }
    std::shared_ptr<Texture> texture = decoder.Take();
    // The stamp read before the bytes: a file replaced meanwhile is read again next time.
    Put(file, *stamp, sourceWidth, sourceHeight, w, h, texture);
    return texture;
}

}  // namespace engine
