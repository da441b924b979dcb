/*
 * Takes a recorded frame apart and rebuilds it as three cheaper ways to paint the same pixels. The
 * constructor does all the analysis: it turns the records into draws with textures of their own,
 * replays them for reference pixels, drops and simplifies draws against that reference, splits the
 * rest into a cached picture and a dynamic list, and measures each result. The reference must be
 * read before any draw is dropped or changed, since those tests compare with it. After that, Frame
 * just paints a prepared floor and presents it.
 */
#include "bench/app/Floors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace benchapp {

namespace {

// Clamps before rounding, so values out of range cannot wrap: 0.5 gives 128, 1.2 gives 255.
Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F));
}
SDL_Color Sdl(engine::Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// Floats are compared exactly, so a draw that moved by a fraction of a pixel counts as changed.
// Textures are compared by handle, not by their pixels. The vertex counts are checked before the
// loop, which keeps its indexing of b in range.
bool SameRecord(const Floors::Record& a, const Floors::Record& b) {
    auto sameRect = [](const engine::Rect& p, const engine::Rect& q) {
        return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
    };
    auto sameColor = [](engine::Color p, engine::Color q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    };
    if (a.kind != b.kind || a.texture != b.texture || !sameRect(a.source, b.source) ||
        !sameRect(a.screen, b.screen) || a.angle != b.angle || a.mirrored != b.mirrored ||
        !sameColor(a.color, b.color) || a.indices != b.indices ||
        a.vertices.size() != b.vertices.size())
        return false;
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const auto &p = a.vertices[i], &q = b.vertices[i];
        if (p.position.x != q.position.x || p.position.y != q.position.y ||
            !sameColor(p.color, q.color) || p.uv.x != q.uv.x || p.uv.y != q.uv.y)
            return false;
    }
    return true;
}

// Rounds outward, adds two pixels on each side and cuts the result to the screen. On a screen 1280
// wide, 10.4 to 20.2 becomes 8 to 23, a width of 15. A box off the screen, such as 1300 to 1310,
// gets width 0, which callers take as touching nothing.
SDL_Rect Clamp(float x0, float y0, float x1, float y1, int w, int h) {
    const int l = std::max(0, static_cast<int>(std::floor(x0)) - 2);
    const int t = std::max(0, static_cast<int>(std::floor(y0)) - 2);
    const int r = std::min(w, static_cast<int>(std::ceil(x1)) + 2);
    const int b = std::min(h, static_cast<int>(std::ceil(y1)) + 2);
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

}  // namespace

Floors::Floors(SDL_Renderer* renderer, const std::vector<Record>& frame,
               const std::vector<std::vector<Record>>& earlier, const std::vector<uint8_t>& shown)
    : renderer_(renderer) {
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    const SDL_Rect screen{0, 0, width_, height_};

    // Starts with the whole frame and shrinks to the prefix shared with each earlier frame: 40
    // draws that agree for 35 and then for 28 leave 28. It has to be a prefix because the cached
    // picture lies under everything else.
    staticCount_ = static_cast<int>(frame.size());
    for (const auto& other : earlier) {
        int same = 0;
        while (same < staticCount_ && static_cast<size_t>(same) < other.size() &&
               SameRecord(frame[static_cast<size_t>(same)], other[static_cast<size_t>(same)]))
            ++same;
        staticCount_ = same;
    }

    for (const Record& r : frame)
        all_.push_back(Make(r));
    // The place in the recording stays with a draw when others are erased, so the split at
    // staticCount_ still works on the shortened list.
    for (size_t i = 0; i < all_.size(); ++i)
        all_[i].index = static_cast<int>(i);

    Replay(all_, nullptr);
    reference_ = Read(screen);
    // A capture of another size, or none, counts as wholly different. The check also keeps
    // Mismatch from reading past the end of the shorter buffer.
    engineMismatch_ = shown.size() == reference_.size() ? Mismatch(reference_, shown) : 1.0;

    // Dropping comes first, so that Simplify spends its replays on the draws that are left.
    FindVisible();
    Simplify();

    // The static layers, drawn once.
    std::vector<Draw> below;
    // The list is still in recording order, so both halves keep their order from bottom to top.
    // The copies share texture handles with all_; ownership stays with owned_.
    for (const Draw& d : visible_)
        (d.index < staticCount_ ? below : dynamic_).push_back(d);
    if (!below.empty()) {
        cache_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   width_, height_);
        SDL_SetRenderTarget(renderer_, cache_);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        Replay(below, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        // The picture covers the whole screen, so it is copied without blending and replaces what
        // the last frame left.
        SDL_SetTextureBlendMode(cache_, SDL_BLENDMODE_NONE);
    } else {
        dynamic_ = visible_;
    }

    // The finished frame, in the screen's usual format.
    std::vector<uint8_t> argb(reference_.size());
    SDL_ConvertPixels(width_, height_, SDL_PIXELFORMAT_RGBA32, reference_.data(), width_ * 4,
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), width_ * 4);
    finished_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  width_, height_);
    SDL_UpdateTexture(finished_, nullptr, argb.data(), width_ * 4);
    SDL_SetTextureBlendMode(finished_, SDL_BLENDMODE_NONE);

    // Uses Paint and not Frame, because the pixels must be read back before a present makes the
    // back buffer's content undefined. This checks each floor as a whole, after the separate
    // changes were tested within their own bounds.
    for (Kind k : {Kind::Visible, Kind::Cached, Kind::Copy}) {
        Paint(k);
        mismatch_[static_cast<int>(k)] = Mismatch(reference_, Read(screen));
    }
}

Floors::~Floors() {
    // The draw lists only share these handles, so each texture is freed once here; cache_ and
    // finished_ are not in owned_ and are freed on their own.
    for (SDL_Texture* t : owned_)
        SDL_DestroyTexture(t);
    if (cache_) SDL_DestroyTexture(cache_);
    if (finished_) SDL_DestroyTexture(finished_);
}

// Makes a copy of part of a texture at the given size and records it in owned_ for the destructor.
// Returns null when the texture cannot be created.
SDL_Texture* Floors::Own(SDL_Texture* original, const SDL_Rect& source, int width, int height) {
    SDL_Texture* copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, width, height);
    if (!copy) return nullptr;
    owned_.push_back(copy);
    // The renderer's own linear stretch, once, as the engine makes its scaled copies.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, copy);
    // Without blending or tint, the copy gets the picture's plain pixels, alpha included; the
    // record's colour is applied later, in Put. The original is left with blend mode BLEND and
    // neutral tints, whatever it had before.
    SDL_SetTextureBlendMode(original, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(original, 255, 255, 255);
    SDL_SetTextureAlphaMod(original, 255);
    SDL_RenderCopy(renderer_, original, &source, nullptr);
    SDL_SetTextureBlendMode(original, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(copy, SDL_ScaleModeLinear);
    return copy;
}

Floors::Draw Floors::Make(const Record& r) {
    Draw d;
    d.kind = r.kind;
    d.color = Sdl(r.color);
    d.screen = {r.screen.x, r.screen.y, r.screen.width, r.screen.height};
    switch (r.kind) {
        case Record::Kind::Clear:
            d.bounds = {0, 0, width_, height_};
            break;
        case Record::Kind::Fill:
            d.bounds = Clamp(d.screen.x, d.screen.y, d.screen.x + d.screen.w,
                             d.screen.y + d.screen.h, width_, height_);
            break;
        case Record::Kind::Copy: {
            const SDL_Rect src{static_cast<int>(r.source.x), static_cast<int>(r.source.y),
                               static_cast<int>(r.source.width), static_cast<int>(r.source.height)};
            const int w = static_cast<int>(r.screen.width), h = static_cast<int>(r.screen.height);
            // Scales beforehand when the drawn size is at least one pixel each way and no more
            // than four screens in area. At 1280x720 the limit is 3,686,400 pixels, so 2000x1500
            // is scaled once, while 2560x1600 keeps its source size and is stretched at each draw.
            // The 64-bit product avoids overflow.
            const bool scale =
                w > 0 && h > 0 && static_cast<int64_t>(w) * h <= 4LL * width_ * height_;
            d.texture = scale ? Own(r.texture, src, w, h) : Own(r.texture, src, src.w, src.h);
            d.source = scale ? SDL_Rect{0, 0, w, h} : SDL_Rect{0, 0, src.w, src.h};
            d.angle = r.angle;
            d.flip = r.mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
            if (r.angle == 0) {
                d.bounds = Clamp(d.screen.x, d.screen.y, d.screen.x + d.screen.w,
                                 d.screen.y + d.screen.h, width_, height_);
            } else {
                // A turned picture stays within half its diagonal of its centre, whatever the
                // angle: 30x40 centred on 100,100 reaches from 75 to 125 each way before Clamp
                // adds its margin.
                const float cx = d.screen.x + d.screen.w / 2, cy = d.screen.y + d.screen.h / 2;
                const float half = std::hypot(d.screen.w, d.screen.h) / 2;
                d.bounds = Clamp(cx - half, cy - half, cx + half, cy + half, width_, height_);
            }
            break;
        }
        case Record::Kind::Triangles: {
            if (r.texture) {
                int w = 0, h = 0;
                // The whole texture is copied at its own size, since the vertices' texture
                // coordinates are relative to the full picture.
                SDL_QueryTexture(r.texture, nullptr, nullptr, &w, &h);
                d.texture = Own(r.texture, SDL_Rect{0, 0, w, h}, w, h);
            }
            // With no vertices these stay inverted, and Clamp turns them into an empty box that
            // FindVisible drops.
            float x0 = 1e9F, y0 = 1e9F, x1 = -1e9F, y1 = -1e9F;
            for (const auto& v : r.vertices) {
                d.vertices.push_back(
                    {{v.position.x, v.position.y}, Sdl(v.color), {v.uv.x, v.uv.y}});
                x0 = std::min(x0, v.position.x);
                y0 = std::min(y0, v.position.y);
                x1 = std::max(x1, v.position.x);
                y1 = std::max(y1, v.position.y);
            }
            d.indices = r.indices;
            d.bounds = Clamp(x0, y0, x1, y1, width_, height_);
            break;
        }
    }
    return d;
}

// Sets the blend mode and tints that a draw depends on each time, because draws share the renderer
// and earlier replays leave their own state on the textures.
void Floors::Put(const Draw& d) {
    const SDL_Color c = d.color;
    switch (d.kind) {
        case Record::Kind::Clear:
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            // SDL_RenderClear ignores the clip rectangle, so this wipes the whole target even in a
            // clipped replay.
            SDL_RenderClear(renderer_);
            break;
        case Record::Kind::Fill:
            SDL_SetRenderDrawBlendMode(renderer_, d.blend);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &d.screen);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // the engine's mode
            break;
        case Record::Kind::Copy:
            SDL_SetTextureBlendMode(d.texture, d.blend);
            SDL_SetTextureColorMod(d.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(d.texture, c.a);
            // Turned or flipped pictures need the Ex call; its null centre means the turn is about
            // the middle of the destination, which the bounds in Make rely on.
            if (d.angle == 0 && d.flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(renderer_, d.texture, &d.source, &d.screen);
            else
                SDL_RenderCopyExF(renderer_, d.texture, &d.source, &d.screen, d.angle, nullptr,
                                  d.flip);
            break;
        case Record::Kind::Triangles:
            if (d.texture) {
                SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_BLEND);
                // Neutral tints, as the colour of triangles is carried by their vertices.
                SDL_SetTextureColorMod(d.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(d.texture, 255);
            }
            SDL_RenderGeometry(renderer_, d.texture, d.vertices.data(),
                               static_cast<int>(d.vertices.size()), d.indices.data(),
                               static_cast<int>(d.indices.size()));
            break;
    }
}

// Draws a list from bottom to top on the current target. With a clip, drawing starts from a filled
// background, so pixels left by an earlier replay cannot pass for this one's.
void Floors::Replay(const std::vector<Draw>& draws, const SDL_Rect* clip) {
    if (clip) {
        SDL_RenderSetClipRect(renderer_, clip);
        // A colour no frame has: a layer left out shows through it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 255, 3, 254, 255);
        SDL_RenderFillRect(renderer_, clip);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    for (const Draw& d : draws)
        Put(d);
    if (clip) SDL_RenderSetClipRect(renderer_, nullptr);
}

// Reads the current target as tightly packed RGBA rows. An empty area gives an empty vector
// without asking SDL.
std::vector<uint8_t> Floors::Read(const SDL_Rect& area) {
    std::vector<uint8_t> px(static_cast<size_t>(area.w) * static_cast<size_t>(area.h) * 4);
    if (!px.empty())
        SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, px.data(), area.w * 4);
    return px;
}

// Counts a pixel once however many of its channels differ, hence the break. At 1280x720, 9,216
// differing pixels give 9,216 * 4 / 3,686,400 = 0.01. The second buffer must be at least as long
// as the first.
double Floors::Mismatch(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
    size_t off = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)  // colour only: the screen may keep no alpha
            if (std::abs(int(a[i + k]) - int(b[i + k])) > kTolerance) {
                ++off;
                break;
            }
    return a.empty() ? 0.0 : static_cast<double>(off) * 4.0 / static_cast<double>(a.size());
}

// Replays the draws inside the area and compares with the same part of the reference, colour
// channels only. The area must lie on the screen, as the bounds from Clamp do; an empty one counts
// as the same.
bool Floors::Same(const std::vector<Draw>& draws, const SDL_Rect& area, int tolerance) {
    if (area.w <= 0 || area.h <= 0) return true;
    Replay(draws, &area);
    const std::vector<uint8_t> got = Read(area);
    for (int y = 0; y < area.h; ++y) {
        // The reference has rows of the full screen width, the pixels read back only of the area's
        // width. On a screen 1280 wide, an area at 10,2 starts at byte (2 * 1280 + 10) * 4 =
        // 10,280.
        const uint8_t* want =
            reference_.data() +
            (static_cast<size_t>(area.y + y) * width_ + static_cast<size_t>(area.x)) * 4;
        const uint8_t* have = got.data() + static_cast<size_t>(y) * area.w * 4;
        for (int i = 0; i < area.w * 4; ++i)
            if (i % 4 != 3 && std::abs(int(want[i]) - int(have[i])) > tolerance) return false;
    }
    return true;
}

void Floors::FindVisible() {
    visible_ = all_;
    // A draw stays when leaving it out (with what is left) changes a pixel of the frame.
    for (size_t i = 0; i < visible_.size();) {
        // Testing within the bounds is enough, since the draw touches nothing outside them. No
        // tolerance is given, so small differences cannot add up over many removals.
        const SDL_Rect area = visible_[i].bounds;
        std::vector<Draw> without = visible_;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
        // After a removal the next draw slides into place i, so i stays. Going from the bottom,
        // the lower of two equal opaque draws is dropped, and the upper one must then stay.
        if (area.w <= 0 || area.h <= 0 || Same(without, area, 0))
            visible_ = std::move(without);
        else
            ++i;
    }
}

// Tells what a draw does by itself, without the rest of the frame. The answers are proposals that
// Simplify still tests in place, and fill is written only when uniform is set.
void Floors::Probe(const Draw& d, bool& opaque, bool& uniform, SDL_Color& fill) {
    opaque = uniform = false;
    const SDL_Rect a = d.bounds;
    if (a.w <= 0 || a.h <= 0) return;
    std::vector<uint8_t> over[2];
    for (int k = 0; k < 2; ++k) {
        SDL_RenderSetClipRect(renderer_, &a);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        const Uint8 v = k ? 255 : 0;
        SDL_SetRenderDrawColor(renderer_, v, v, v, 255);
        SDL_RenderFillRect(renderer_, &a);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        Put(d);
        SDL_RenderSetClipRect(renderer_, nullptr);
        over[k] = Read(a);
    }
    int x0 = a.w, y0 = a.h, x1 = -1, y1 = -1;
    size_t touched = 0;
    bool agree = true, one = true;
    const uint8_t* firstB = nullptr;
    const uint8_t* firstW = nullptr;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const size_t i = (static_cast<size_t>(y) * a.w + x) * 4;
            const uint8_t* b = &over[0][i];
            const uint8_t* w = &over[1][i];
            // Black left black and white left white means the draw put nothing here.
            if (b[0] == 0 && b[1] == 0 && b[2] == 0 && w[0] == 255 && w[1] == 255 && w[2] == 255)
                continue;
            ++touched;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
            // A difference means the background shows through, so the draw is not opaque.
            if (b[0] != w[0] || b[1] != w[1] || b[2] != w[2]) agree = false;
            if (!firstB) {
                firstB = b;
                firstW = w;
            } else {
                for (int k = 0; k < 3; ++k)
                    if (b[k] != firstB[k] || w[k] != firstW[k]) one = false;
            }
        }
    if (!touched) return;
    const auto box = static_cast<size_t>(x1 - x0 + 1) * static_cast<size_t>(y1 - y0 + 1);
    // The box must be the drawn rectangle, all of it covered: then a copy without blending (or a
    // fill) puts the same pixels there.
    const float seenW =
        std::min(d.screen.x + d.screen.w, static_cast<float>(width_)) - std::max(d.screen.x, 0.0F);
    const float seenH =
        std::min(d.screen.y + d.screen.h, static_cast<float>(height_)) - std::max(d.screen.y, 0.0F);
    // The touched pixels must fill their box without holes, so a picture with transparent corners
    // fails. One pixel is allowed for edges at fractions: for a visible width of 100.5 a box 100
    // wide passes and one 99 wide does not.
    const bool whole = touched == box && static_cast<float>(x1 - x0 + 2) >= seenW &&
                       static_cast<float>(y1 - y0 + 2) >= seenH;
    if (!whole) return;
    opaque = agree;
    if (!one) return;
    uniform = true;
    // Over black: c * a; over white: c * a + (1 - a) * 255.
    int alpha = 0;
    // In each channel white minus black is 255 - alpha, so the three estimates are averaged. Black
    // at alpha 128 reads 0 and 127, which gives 128 three times and a mean of 128. The lower limit
    // of 1 keeps the division below from dividing by zero.
    for (int k = 0; k < 3; ++k)
        alpha += 255 - (firstW[k] - firstB[k]);
    alpha = std::clamp((alpha + 1) / 3, 1, 255);
    auto c = [&](int k) {
        // Undoes the multiplication by alpha, with rounding: 100 over black at alpha 128 gives
        // (25,500 + 64) / 128 = 199.
        return static_cast<Uint8>(std::clamp((firstB[k] * 255 + alpha / 2) / alpha, 0, 255));
    };
    fill = {c(0), c(1), c(2), static_cast<Uint8>(alpha)};
}

// Tries a cheaper form of each draw in place and keeps it when the full list still gives the
// reference pixels. An accepted change stays in the list for the later tests; the number and order
// of draws do not change.
void Floors::Simplify() {
    for (size_t i = 0; i < visible_.size(); ++i) {
        Draw& d = visible_[i];
        // A fill at full alpha needs no probe, just the test that turning blending off changes
        // nothing.
        if (d.kind == Record::Kind::Fill && d.color.a == 255) {
            d.blend = SDL_BLENDMODE_NONE;
            if (Same(visible_, d.bounds, 0))
                ++unblended_;
            else
                d.blend = SDL_BLENDMODE_BLEND;
            continue;
        }
        // Triangles, turned pictures and translucent fills keep the form they were recorded in.
        if (d.kind != Record::Kind::Copy || d.angle != 0) continue;
        bool opaque = false, uniform = false;
        SDL_Color fill{};
        Probe(d, opaque, uniform, fill);
        if (uniform) {
            // Kind, colour and blend mode all change in this trial, so the whole draw is kept for
            // putting back.
            const Draw before = d;
            d.kind = Record::Kind::Fill;
            d.color = fill;
            d.blend = fill.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            // Allows kTolerance because the probed colour was worked out from rounded values. A
            // draw accepted here counts in fills_ alone, even when it is also unblended.
            if (Same(visible_, d.bounds, kTolerance)) {
                ++fills_;
                continue;
            }
            d = before;
        }
        // Reached when the draw was not of one colour or its fill failed the test. The same pixels
        // are copied, so the match must be exact.
        if (opaque) {
            d.blend = SDL_BLENDMODE_NONE;
            if (Same(visible_, d.bounds, 0))
                ++unblended_;
            else
                d.blend = SDL_BLENDMODE_BLEND;
        }
    }
}

void Floors::Frame(Kind kind) {
    Paint(kind);
    SDL_RenderPresent(renderer_);
}

}  // namespace benchapp

namespace benchapp {

// Leaves the finished picture in the back buffer, where the constructor reads it and Frame
// presents it.
void Floors::Paint(Kind kind) {
    switch (kind) {
        case Kind::Visible:
            Replay(visible_, nullptr);
            break;
        case Kind::Cached:
            // The static layers go first, under the dynamic draws. Without a cache, dynamic_ holds
            // the whole visible list.
            if (cache_) SDL_RenderCopy(renderer_, cache_, nullptr, nullptr);
            Replay(dynamic_, nullptr);
            break;
        case Kind::Copy:
            SDL_RenderCopy(renderer_, finished_, nullptr, nullptr);
            break;
    }
}

}  // namespace benchapp
