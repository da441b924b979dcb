/*
 * Loads the pictures of catalogue entries in small shares per frame. Want marks an entry, Step
 * picks the next marked one and decodes it in slices, and the finished texture goes into the entry
 * and into a cache looked up by path, file stamp and drawn size. One job runs at a time; it knows
 * its entry by package and file name, not by pointer, because the list may change between frames.
 * Only Wanted entries are picked up; the other states rest until loadTextures or Rescaled returns
 * an entry to Unknown and Want is called again.
 */
#include "legacy/PromoPictures.h"

#include <algorithm>
#include <exception>

#include "engine/Application.h"
#include "engine/Log.h"
#include "legacy/FileManager.h"
#include "legacy/GameWLManager.h"
#include "legacy/WLTAds.h"

namespace {

using State = GameWLPicture::State;

// More than the catalogue's entries, so that the pictures of a replaced catalogue stay at hand
// for the next one.
constexpr size_t kMaxCachedPictures = 2 * AdsWL::kMaxEntries;

// Null when the catalogue has dropped the entry or now gives that package another file name.
GameWL* EntryOf(GameWLManager& manager, const std::string& package, const std::string& filename) {
    for (GameWL& wl : manager.gameWLS)
        if (wl.package == package && wl.filename == filename) return &wl;
    return nullptr;
}

// Looks at the fourth byte of each four-byte pixel, its alpha, and stops at the first one below
// 255.
bool Opaque(const engine::Texture& t) {
    const std::vector<uint8_t>& pixels = t.pixels();
    for (size_t i = 3; i < pixels.size(); i += 4)
        if (pixels[i] != 255) return false;
    return true;
}

// Drops the earlier texture as well. Want ignores Failed entries, so the error is logged once and
// not on every frame.
void Refuse(GameWL& wl, const std::string& why) {
    wl.picture.state = State::Failed;
    wl.texture = nullptr;
    engine::Log::Error("WLTAds: no picture for " + wl.filename + ": " + why);
}

}  // namespace

PromoPictures::PromoPictures() : cache_(kMaxCachedPictures, kMaxBytes) {}

// Repeated calls change nothing, because only an Unknown entry moves on.
void PromoPictures::Want(GameWL& wl) {
    if (wl.picture.state == State::Unknown) wl.picture.state = State::Wanted;
}

// False, with `width` and `height` untouched, while the source size is unknown. A button is not
// shrunk to the screen here; StartNext turns an oversized one away.
bool PromoPictures::DrawnSize(const GameWL& wl, int& width, int& height) {
    const GameWLPicture& p = wl.picture;
    if (p.sourceWidth <= 0 || p.sourceHeight <= 0) return false;
    width = static_cast<int>(static_cast<float>(p.sourceWidth) * WLTAds::xScale);
    height = static_cast<int>(static_cast<float>(p.sourceHeight) * WLTAds::yScale);
    const int screenWidth = std::max(1, engine::Screen::width());
    const int screenHeight = std::max(1, engine::Screen::height());
    if (IsFullScreen(wl) && (width > screenWidth || height > screenHeight)) {
        // The smaller ratio keeps the proportions: 1600x600 on an 800x600 screen gives min(0.5, 1)
        // = 0.5, so 800x300.
        const double fit = std::min(static_cast<double>(screenWidth) / width,
                                    static_cast<double>(screenHeight) / height);
        width = std::max(1, static_cast<int>(width * fit));
        height = std::max(1, static_cast<int>(height * fit));
    }
    return true;
}

void PromoPictures::Step(GameWLManager& manager) {
    decodesLastStep_ = 0;
    int hits = 0;
    // While a job runs nothing new starts, not even cache hits. A job begun here gets its first
    // slice in this same call.
    if (!job_) StartNext(manager, hits);
    if (job_ && job_->decoder.Step(kPixelsPerFrame, kSecondsPerFrame)) FinishJob(manager);
}

// Walks the entries in catalogue order. True means this frame's share is used up, by a file read
// or by enough cache hits; false means the end of the list was reached first.
bool PromoPictures::StartNext(GameWLManager& manager, int& hits) {
    for (GameWL& wl : manager.gameWLS) {
        GameWLPicture& p = wl.picture;
        if (p.state != State::Wanted) continue;
        const std::string path = FileManager::PathForPicture(wl.filename);
        if (path.empty()) {
            Refuse(wl, "not a plain file name");
            continue;
        }
        // Taken before the file is read, so that a save in between shows up as a different stamp
        // in FinishJob.
        p.stamp = engine::PictureCache::StampOf(path);
        if (!p.stamp) {
            Refuse(wl, "'" + path + "' is not there");
            continue;
        }
        int width = 0, height = 0;
        // A picture already made for this file and size: no decode.
        if (cache_.SourceSize(path, *p.stamp, p.sourceWidth, p.sourceHeight) &&
            DrawnSize(wl, width, height)) {
            if (auto texture = cache_.Find(path, *p.stamp, width, height)) {
                p.opaque = Opaque(*texture);
                wl.texture = std::move(texture);
                p.state = State::Loaded;
                // The rest waits for the next frame; entries already Loaded are then skipped.
                if (++hits >= kCacheHitsPerFrame) return true;
                continue;
            }
        }
        // One file read a frame from here on.
        std::vector<std::uint8_t> bytes;
        try {
            bytes = FileManager::ReadFile(path);
        } catch (const std::exception& e) {
            Refuse(wl, e.what());
            // Returns instead of going on to the next entry: the attempted read was this frame's
            // share.
            return true;
        }
        std::string why;
        if (!engine::Texture::Probe(bytes, &p.sourceWidth, &p.sourceHeight, &why)) {
            Refuse(wl, why);
            return true;
        }
        DrawnSize(wl, width, height);
        // Scaling truncates: a picture 3 pixels wide at scale 0.25 comes to 0 and is refused.
        if (width < 1 || height < 1) {
            Refuse(wl, "cannot scale to " + std::to_string(width) + "x" + std::to_string(height));
            return true;
        }
        if (!IsFullScreen(wl) &&
            (width > engine::Screen::width() || height > engine::Screen::height())) {
            p.state = State::TooLarge;
            wl.texture = nullptr;
            return true;
        }
        // Four bytes a pixel, widened before multiplying so that large sizes don't overflow int;
        // 1024x1024 needs 4 MiB. Room is made before any decoding is spent.
        const uint64_t size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
        if (!cache_.MakeRoom(size)) {
            p.state = State::OverCap;
            engine::Log::Warning(
                "WLTAds: the promotion pictures hold " + std::to_string(cache_.bytes() >> 20) +
                " MiB, the most they may; " + wl.filename + " shows the placeholder");
            return true;
        }
        auto job = std::make_unique<Job>();
        job->package = wl.package;
        job->filename = wl.filename;
        job->path = path;
        job->stamp = *p.stamp;
        job->width = width;
        job->height = height;
        if (!job->decoder.Begin(std::move(bytes), width, height, &why)) {
            Refuse(wl, why);
            return true;
        }
        ++decodes_;
        ++decodesLastStep_;
        // Stored only after Begin has succeeded, so a set `job_` always has a started decoder.
        job_ = std::move(job);
        return true;
    }
    return false;
}

void PromoPictures::FinishJob(GameWLManager& manager) {
    // Moved out first, so that `job_` is empty on every return below and the next Step can start
    // another.
    std::unique_ptr<Job> job = std::move(job_);
    GameWL* wl = EntryOf(manager, job->package, job->filename);
    // An entry replaced during the decode starts again as Unknown. It is left alone here, and the
    // picture goes to the cache only.
    if (wl && wl->picture.state != State::Wanted) wl = nullptr;
    if (job->decoder.failed()) {
        if (wl) Refuse(*wl, job->decoder.error());
        return;
    }
    std::shared_ptr<engine::Texture> texture = job->decoder.Take();
    // Pictures smaller than their drawn size are enlarged, as they always were.
    if ((texture->width() != job->width || texture->height() != job->height) &&
        !texture->Resize(job->width, job->height)) {
        if (wl)
            Refuse(*wl, "cannot scale to " + std::to_string(job->width) + "x" +
                            std::to_string(job->height));
        return;
    }
    // Saved again while it was decoded: the entry stays wanted and is read again.
    if (engine::PictureCache::StampOf(job->path) != job->stamp) return;
    const int sourceWidth = job->decoder.sourceWidth();
    const int sourceHeight = job->decoder.sourceHeight();
    cache_.Put(job->path, job->stamp, sourceWidth, sourceHeight, job->width, job->height, texture);
    // Checked after Put, so the decode is not wasted when its entry is gone: a later request can
    // find it in the cache.
    if (!wl) return;
    wl->picture.opaque = Opaque(*texture);
    wl->texture = std::move(texture);
    wl->picture.state = State::Loaded;
    wl->picture.stamp = job->stamp;
    wl->picture.sourceWidth = sourceWidth;
    wl->picture.sourceHeight = sourceHeight;
}

void PromoPictures::Rescaled(GameWLManager& manager) {
    // A decode under way was for the old size; its entry stays wanted.
    job_.reset();
    for (GameWL& wl : manager.gameWLS) {
        GameWLPicture& p = wl.picture;
        if (p.state != State::Loaded && p.state != State::TooLarge && p.state != State::OverCap)
            continue;
        int width = 0, height = 0;
        if (p.state == State::Loaded && wl.texture && DrawnSize(wl, width, height) &&
            width <= wl.texture->width() && height <= wl.texture->height())
            continue;  // drawn smaller: the picture it has will do
        // TooLarge and OverCap are judged anew, as the new size may fit. The texture is kept: a
        // 200x100 picture now drawn at 300x150 stays in its entry until the larger one is ready.
        p.state = State::Unknown;
    }
}

// Entries keep their states and their shared textures; only the running job and the cache's own
// references go.
void PromoPictures::Clear() {
    job_.reset();
    cache_.Clear();
}
