// The promotion pictures of the display: decoded only for entries that are drawn, each once (a
// picture is read again only when its file changes, or when it is drawn larger than it was
// made), shrunk straight to the size it is drawn at while it is decoded, a bounded share per
// frame: one picture in the making at a time, kPixelsPerFrame of it a frame (less on a slow
// machine: kSecondsPerFrame). The layer's
// pictures hold at most kMaxBytes; entries past that show the placeholder. Main thread only.
//
// Drawn sizes: the picture's size times the display's scale. A full-screen picture larger than
// the screen is shrunk to fit it (its close button stays on the screen); a button larger than
// the screen is never drawn, so its picture is never decoded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/PictureCache.h"
#include "engine/render/PictureDecoder.h"
#include "legacy/GameWL.h"

class GameWLManager;

class PromoPictures {
  public:
    static constexpr uint64_t kMaxBytes = uint64_t{64} << 20;
    // Pixels of a picture's file decoded per frame (a 2560 x 2560 picture takes 13 frames).
    static constexpr uint64_t kPixelsPerFrame = uint64_t{1} << 19;
    // Time a frame's decoding may take at most, on a machine too slow for kPixelsPerFrame.
    static constexpr double kSecondsPerFrame = 0.008;
    // Entries a frame may take from the cache of decoded pictures without decoding.
    static constexpr int kCacheHitsPerFrame = 8;

    PromoPictures();

    // In a drawing pass: `wl` is drawn (a full-screen picture when `fullScreen`); its picture is
    // decoded when the loader comes to it, if it was not already.
    static void Want(GameWL& wl);
    // The size `wl` is drawn at with the display's current scale and screen; false while its
    // picture's size is not known yet.
    static bool DrawnSize(const GameWL& wl, int& width, int& height);
    // Once a frame, after the drawing pass: this frame's share of the decoding.
    void Step(GameWLManager& manager);
    // The scale or the screen changed: pictures now drawn larger than they were made are made
    // again (the one shown stays until then); smaller ones stay as they are.
    void Rescaled(GameWLManager& manager);
    // Drops every picture (the display goes).
    void Clear();

    // Pictures begun decoding, in all and in the last Step (diagnostics and tests).
    int decodes() const { return decodes_; }
    int decodesLastStep() const { return decodesLastStep_; }
    // Bytes of the pictures the layer holds.
    uint64_t bytes() const { return cache_.bytes(); }

  private:
    struct Job {
        std::string package, filename, path;
        engine::PictureCache::Stamp stamp;
        int width = 0, height = 0;  // drawn size
        engine::PictureDecoder decoder;
    };
    // Reads the first wanted entry's file and starts its decode (or takes it from the cache);
    // false when there was nothing to read.
    bool StartNext(GameWLManager& manager, int& hits);
    void FinishJob(GameWLManager& manager);
    static bool IsFullScreen(const GameWL& wl) { return wl.adtype == 1; }

    engine::PictureCache cache_;
    std::unique_ptr<Job> job_;
    int decodes_ = 0;
    int decodesLastStep_ = 0;
};
