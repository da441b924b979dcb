#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/Log.h"
#include "engine/render/FontLibrary.h"

namespace engine {

namespace {

// Text not drawn for this many frames is rasterised again when it comes back.
constexpr uint64_t kTextKeepFrames = 120;
// Scaled copies not drawn for this many frames are released (looked at once a second).
constexpr uint64_t kScaledKeepFrames = 120;
// With the 120 frames above, a copy goes 121 to 180 frames after its last use, depending on where
// the sweep falls.
constexpr uint64_t kScaledSweepFrames = 60;
// Sizes tried for a scaled copy that one texture remembers (drawn sizes that keep changing, as
// in an animation, never settle and only take these slots).
constexpr size_t kMaxScaledCandidates = 32;

Uint8 Byte(float v) {
    // Clamped before the cast so that out-of-range colours saturate and don't wrap around; 0.5
    // becomes 128.
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F));
}
SDL_Color ToSdl(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

}  // namespace

// One draw, as asked for: executed when the frame is flushed.
struct Painter::Command {
    enum class Kind : uint8_t { Clear, Fill, Copy, Geometry, Clip };
    Kind kind = Kind::Clear;
    bool mirrored = false;            // Copy: flipped top to bottom
    uint64_t uid = 0, version = 0;    // Copy, Geometry: the texture, compared across frames
    DeviceTexture* device = nullptr;  // valid in the frame that made the command only
    SDL_Rect src{};                   // Copy: part of the texture; Clip: the clip (w 0: none)
    SDL_FRect dst{};                  // Fill, Copy: screen rectangle (unrotated for a copy)
    double angle = 0;                 // Copy: degrees clockwise
    SDL_Color color{};                // Clear, Fill: the colour; Copy: the tint
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;  // Geometry

    // Draws nothing that shows through: everything drawn before it is hidden.
    bool CoversAll(int width, int height) const {
        if (kind == Kind::Clear) return true;
        if (kind != Kind::Fill && kind != Kind::Copy) return false;
        const bool opaque = kind == Kind::Fill ? color.a == 255 : Opaque();
        return opaque && angle == 0 && dst.x <= 0 && dst.y <= 0 &&
               dst.x + dst.w >= static_cast<float>(width) &&
               dst.y + dst.h >= static_cast<float>(height);
    }
    // Covers the screen rectangle `r` with opaque pixels (unclipped draws only).
    bool Hides(const SDL_FRect& r) const {
        const bool opaque = kind == Kind::Fill ? color.a == 255 : Opaque();
        return (kind == Kind::Fill || kind == Kind::Copy) && opaque && angle == 0 && dst.x <= r.x &&
               dst.y <= r.y && dst.x + dst.w >= r.x + r.w && dst.y + dst.h >= r.y + r.h;
    }
    // A copy that needs no blending: an opaque picture, untinted in alpha, not turned.
    bool Opaque() const {
        return kind == Kind::Copy && device && device->opaque && color.a == 255 && angle == 0 &&
               !mirrored;
    }
};

struct Painter::Frame {
    std::vector<Command> commands;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    void Clear() {
        commands.clear();
        vertices.clear();
        indices.clear();
    }
};

// The frame's lowest draws that stayed the same, drawn once into a picture of the output's
// size and copied in their place while they stay the same.
struct Painter::Cache {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    Frame draws;  // what the picture holds, from the first draw that covers all
    size_t from = 0;
    bool valid = false;
};

struct Painter::State {
    Frame current, previous;
    Cache cache;
    size_t lastStable = 0;        // draws the last frame had in common with the one before
    std::vector<bool> clippedAt;  // Flush: whether a clip is in force at each draw
    std::vector<size_t> covers;   // Flush: opaque rectangles that may hide draws below them
};

namespace {

bool SameVertices(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

}  // namespace

bool Painter::Same(const Frame& fa, size_t ia, const Frame& fb, size_t ib) {
    const Command& a = fa.commands[ia];
    const Command& b = fb.commands[ib];
    if (a.kind != b.kind || a.uid != b.uid || a.version != b.version) return false;
    auto sameColor = [](SDL_Color x, SDL_Color y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    };
    switch (a.kind) {
        case Command::Kind::Clear:
            return sameColor(a.color, b.color);
        case Command::Kind::Fill:
            return sameColor(a.color, b.color) && a.dst.x == b.dst.x && a.dst.y == b.dst.y &&
                   a.dst.w == b.dst.w && a.dst.h == b.dst.h;
        case Command::Kind::Copy:
            return sameColor(a.color, b.color) && a.dst.x == b.dst.x && a.dst.y == b.dst.y &&
                   a.dst.w == b.dst.w && a.dst.h == b.dst.h && a.src.x == b.src.x &&
                   a.src.y == b.src.y && a.src.w == b.src.w && a.src.h == b.src.h &&
                   a.angle == b.angle && a.mirrored == b.mirrored;
        case Command::Kind::Clip:
            return a.src.x == b.src.x && a.src.y == b.src.y && a.src.w == b.src.w &&
                   a.src.h == b.src.h;
        case Command::Kind::Geometry:
            if (a.vertexCount != b.vertexCount || a.indexCount != b.indexCount) return false;
            for (uint32_t i = 0; i < a.vertexCount; ++i)
                if (!SameVertices(fa.vertices[a.firstVertex + i], fb.vertices[b.firstVertex + i]))
                    return false;
            return std::equal(fa.indices.begin() + a.firstIndex,
                              fa.indices.begin() + a.firstIndex + a.indexCount,
                              fb.indices.begin() + b.firstIndex);
    }
    return false;
}

void Painter::Execute(const Frame& f, size_t i) {
    const Command& c = f.commands[i];
    switch (c.kind) {
        case Command::Kind::Clear:
            SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderClear(renderer_);
            return;
        case Command::Kind::Fill:
            SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
            // An opaque fill is a plain fill: blending it would only cost.
            if (c.color.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_RenderFillRectF(renderer_, &c.dst);
            if (c.color.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            return;
        case Command::Kind::Copy: {
            SDL_Texture* tex = c.device->texture;
            SDL_Rect src = c.src;
            // The renderer draws whole pixels: w and h are cut to them, as it cuts them.
            const int w = static_cast<int>(c.dst.w), h = static_cast<int>(c.dst.h);
            if (SDL_Texture* scaled = ScaledFor(*c.device, src, w, h)) {
                tex = scaled;
                src = {0, 0, w, h};
            }
            if (!tex) return;
            SDL_SetTextureColorMod(tex, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(tex, c.color.a);
            const bool opaque = c.Opaque();
            if (opaque) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
            if (c.angle == 0 && !c.mirrored)
                SDL_RenderCopyF(renderer_, tex, &src, &c.dst);
            else
                SDL_RenderCopyExF(renderer_, tex, &src, &c.dst, c.angle, nullptr,
                                  c.mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
            if (opaque) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            return;
        }
        case Command::Kind::Clip:
            SDL_RenderSetClipRect(renderer_, c.src.w > 0 ? &c.src : nullptr);
            return;
        case Command::Kind::Geometry: {
            SDL_Texture* tex = c.device ? c.device->texture : nullptr;
            if (tex) {
                SDL_SetTextureColorMod(tex, 255, 255, 255);
                SDL_SetTextureAlphaMod(tex, 255);
            }
            SDL_RenderGeometry(renderer_, tex, f.vertices.data() + c.firstVertex,
                               static_cast<int>(c.vertexCount), f.indices.data() + c.firstIndex,
                               static_cast<int>(c.indexCount));
            return;
        }
    }
}

void Painter::Flush() {
    Frame& f = st_->current;
    const size_t n = f.commands.size();
    if (executed_ >= n) return;
    if (executed_ > 0) {
        // Later draws of a frame already partly shown (a read-back in the middle of it).
        for (size_t i = executed_; i < n; ++i)
            Execute(f, i);
        executed_ = n;
        return;
    }
    // A frame starts unclipped; a draw under a clip covers only the clip.
    SDL_RenderSetClipRect(renderer_, nullptr);
    std::vector<bool>& clipped = st_->clippedAt;
    clipped.assign(n, false);
    for (size_t i = 0, on = 0; i < n; ++i) {
        if (f.commands[i].kind == Command::Kind::Clip) on = f.commands[i].src.w > 0;
        clipped[i] = on != 0;
    }
    // The clip in force after the draws before end (when those were not executed here).
    auto clipBefore = [&](size_t end) {
        for (size_t i = end; i-- > 0;)
            if (f.commands[i].kind == Command::Kind::Clip) {
                Execute(f, i);
                return;
            }
        SDL_RenderSetClipRect(renderer_, nullptr);
    };
    // Nothing drawn below the last draw that covers the whole output can show.
    size_t from = 0;
    for (size_t i = n; i-- > 0;)
        if (!clipped[i] && f.commands[i].CoversAll(width_, height_)) {
            from = i;
            break;
        }
    Cache& cache = st_->cache;
    // The draws this frame shares with the last one, from the first; and with the picture.
    const Frame& prev = st_->previous;
    size_t stable = 0;
    while (stable < n && stable < prev.commands.size() && Same(f, stable, prev, stable))
        ++stable;
    const size_t lastStable = st_->lastStable;
    st_->lastStable = stable;
    size_t begin = from;
    if (cache.valid) {
        const size_t count = cache.draws.commands.size();
        bool holds = cache.from == from && cache.width == width_ && cache.height == height_ &&
                     from + count <= n;
        for (size_t k = 0; holds && k < count; ++k)
            holds = Same(f, from + k, cache.draws, k);
        cache.valid = holds;
        if (holds) begin = from + count;
    }
    // Draws the same for three frames in a row, covering the output from below and more than
    // the picture holds: drawn into it once.
    if (stable >= from + kMinCachedDraws && stable == lastStable &&
        (!cache.valid || stable > begin) && f.commands[from].CoversAll(width_, height_)) {
        if (cache.texture && (cache.width != width_ || cache.height != height_)) {
            SDL_DestroyTexture(cache.texture);
            cache.texture = nullptr;
        }
        if (!cache.texture)
            cache.texture = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_TARGET,
                                              width_, height_);
        if (cache.texture) {
            cache.width = width_;
            cache.height = height_;
            SDL_Texture* target = SDL_GetRenderTarget(renderer_);
            SDL_SetRenderTarget(renderer_, cache.texture);
            for (size_t i = from; i < stable; ++i)
                Execute(f, i);
            SDL_SetRenderTarget(renderer_, target);
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetTextureBlendMode(cache.texture, SDL_BLENDMODE_NONE);
            Frame& held = cache.draws;
            held.Clear();
            for (size_t i = from; i < stable; ++i) {
                Command c = f.commands[i];
                c.device = nullptr;
                if (c.kind == Command::Kind::Geometry) {
                    c.firstVertex = static_cast<uint32_t>(held.vertices.size());
                    c.firstIndex = static_cast<uint32_t>(held.indices.size());
                    const Command& o = f.commands[i];
                    held.vertices.insert(held.vertices.end(), f.vertices.begin() + o.firstVertex,
                                         f.vertices.begin() + o.firstVertex + o.vertexCount);
                    held.indices.insert(held.indices.end(), f.indices.begin() + o.firstIndex,
                                        f.indices.begin() + o.firstIndex + o.indexCount);
                }
                held.commands.push_back(c);
            }
            cache.from = from;
            cache.valid = true;
            ++cachesMade_;
            begin = stable;
        }
    }
    if (cache.valid && begin > from) {
        SDL_RenderCopy(renderer_, cache.texture, nullptr, nullptr);
        clipBefore(begin);
        cachedDrawn_ = begin - from;
        // The scaled copies the picture was drawn with stay, for when it must be drawn again.
        for (size_t i = from; i < begin; ++i)
            if (const Command& c = f.commands[i]; c.kind == Command::Kind::Copy)
                TouchScaled(*c.device, c.src, static_cast<int>(c.dst.w), static_cast<int>(c.dst.h));
    }
    // Opaque rectangles drawn unclipped above the cached picture (a panel over a screen), and
    // the draws below them that they hide whole: those are left out. The picture itself is not
    // cut this way, as it must hold its draws once what hides them has gone.
    std::vector<size_t>& cover = st_->covers;
    cover.clear();
    for (size_t i = begin; i < n; ++i)
        if (!clipped[i] && f.commands[i].Hides(f.commands[i].dst) &&
            f.commands[i].dst.w * f.commands[i].dst.h >= 64 * 64)
            cover.push_back(i);
    for (size_t i = begin; i < n; ++i) {
        const Command& c = f.commands[i];
        if ((c.kind == Command::Kind::Fill || c.kind == Command::Kind::Copy) && c.angle == 0 &&
            std::any_of(cover.begin(), cover.end(),
                        [&](size_t k) { return k > i && f.commands[k].Hides(c.dst); })) {
            // Its scaled copy stays for when it shows again.
            if (c.kind == Command::Kind::Copy)
                TouchScaled(*c.device, c.src, static_cast<int>(c.dst.w), static_cast<int>(c.dst.h));
            ++hiddenDrawn_;
            continue;
        }
        Execute(f, i);
    }
    executed_ = n;
}

// Has to cover no field that Same ignores, or equal keys could hash differently. The
// multiplication binds before the xor, so the order of the values matters too.
size_t Painter::TextKeyHash::operator()(const TextKeyView& k) const {
    size_t h = std::hash<std::string_view>()(k.text);
    for (int v : {k.size, k.wrap, k.alignment, k.outline, k.bold ? 1 : 0})
        h = h * 1000003U ^ static_cast<size_t>(v);
    return h;
}

bool Painter::TextKeyEqual::Same(const TextKeyView& a, const TextKeyView& b) {
    // The numbers are compared first, so the text is only compared when the rest already matches.
    return a.size == b.size && a.wrap == b.wrap && a.alignment == b.alignment &&
           a.outline == b.outline && a.bold == b.bold && a.text == b.text;
}

Painter::Painter(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer),
      fonts_(fonts),
      textureFormat_(SDL_PIXELFORMAT_RGBA32),
      st_(std::make_unique<State>()) {
    // Textures in the output's own format blit without a per-pixel conversion.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888)
                textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
}

Painter::~Painter() {
    if (st_->cache.texture) SDL_DestroyTexture(st_->cache.texture);
    text_.clear();
    for (auto& [uid, t] : textures_) {
        ReleaseScaled(t);
        if (t.texture) SDL_DestroyTexture(t.texture);
    }
}

void Painter::Release(uint64_t uid) {
    auto it = textures_.find(uid);
    // A texture that was never drawn has no entry here.
    if (it == textures_.end()) return;
    ReleaseScaled(it->second);
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
}

void Painter::ReleaseScaled(DeviceTexture& d) {
    for (Scaled& c : d.scaled)
        if (c.texture) SDL_DestroyTexture(c.texture);
    d.scaled.clear();
}

// Counts finished copies only; candidates that have not settled yet hold no texture.
size_t Painter::scaledCopyCount() const {
    size_t n = 0;
    for (const auto& [uid, d] : textures_)
        for (const Scaled& c : d.scaled)
            n += c.texture != nullptr;
    return n;
}

void Painter::DropStaleScaled() {
    for (auto& [uid, d] : textures_) {
        std::erase_if(d.scaled, [this](Scaled& c) {
            if (frame_ - c.lastFrame <= kScaledKeepFrames) return false;
            if (c.texture) SDL_DestroyTexture(c.texture);
            return true;
        });
        // A picture drawn only through scaled copies for a while is held once, at its drawn
        // size, and one not drawn at all for a while (the scenery of another band) not at all:
        // its own copy goes, and comes back from its file if a draw needs it.
        if (d.texture && d.reloadable && frame_ - d.lastNeeded > kScaledKeepFrames) {
            SDL_DestroyTexture(d.texture);
            d.texture = nullptr;
        }
    }
}

void Painter::BeginFrame() {
    Flush();
    // This frame's draws are compared with the last frame's to find the part that stays.
    std::swap(st_->previous, st_->current);
    st_->current.Clear();
    executed_ = 0;
    cachedDrawn_ = 0;
    hiddenDrawn_ = 0;
    ++frame_;
    drawCalls_ = 0;
    textRasterised_ = 0;
    scaledCopiesMade_ = 0;
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    std::erase_if(
        text_, [this](const auto& kv) { return frame_ - kv.second.lastFrame > kTextKeepFrames; });
    for (uint64_t uid : Texture::TakeReleased())
        Release(uid);
    if (frame_ % kScaledSweepFrames == 0) DropStaleScaled();
}

void Painter::Clear(Color c) {
    Command& cmd = st_->current.commands.emplace_back();
    cmd.kind = Command::Kind::Clear;
    cmd.color = ToSdl(c);
    ++drawCalls_;
    if (recorder_) {
        DrawRecord& r = recorder_->emplace_back();
        r.kind = DrawRecord::Kind::Clear;
        r.color = c;
    }
}

void Painter::SetClip(const Rect* screen) {
    clipped_ = screen != nullptr;
    Command& cmd = st_->current.commands.emplace_back();
    cmd.kind = Command::Kind::Clip;
    if (!screen) return;  // src stays empty: no clip
    SDL_Rect r{static_cast<int>(std::floor(screen->x)), static_cast<int>(std::floor(screen->y)),
               static_cast<int>(std::ceil(screen->width)),
               static_cast<int>(std::ceil(screen->height))};
    clip_ = Rect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                 static_cast<float>(r.h));
    cmd.src = r;
}

void Painter::FillRect(const Rect& screen, Color c) {
    if (c.a <= 0 || screen.width <= 0 || screen.height <= 0) return;
    Command& cmd = st_->current.commands.emplace_back();
    cmd.kind = Command::Kind::Fill;
    cmd.color = ToSdl(c);
    cmd.dst = {screen.x, screen.y, screen.width, screen.height};
    ++drawCalls_;
    if (recorder_) {
        DrawRecord& r = recorder_->emplace_back();
        r.kind = DrawRecord::Kind::Fill;
        r.screen = screen;
        r.color = c;
    }
}

Painter::DeviceTexture* Painter::Upload(const Texture& t) {
    DeviceTexture& d = textures_[t.uid()];
    if ((d.texture || d.reloadable) && d.version == t.version()) return &d;
    ReleaseScaled(d);
    if (d.texture && (d.width != t.width() || d.height != t.height())) {
        SDL_DestroyTexture(d.texture);
        d.texture = nullptr;
    }
    if (!d.texture) {
        d.texture = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC,
                                      t.width(), t.height());
        if (!d.texture) {
            Log::Error(std::string("Painter: can't create a texture: ") + SDL_GetError());
            textures_.erase(t.uid());
            return nullptr;
        }
        SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(d.texture, SDL_ScaleModeLinear);
        d.width = t.width();
        d.height = t.height();
        t.MarkUploaded();
    }
    t.UploadPixels(textureFormat_, [&](const void* pixels) {
        SDL_UpdateTexture(d.texture, nullptr, pixels, t.width() * 4);
        // Both device formats keep alpha in the fourth byte of a pixel.
        const auto* bytes = static_cast<const uint8_t*>(pixels);
        const size_t size = static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4;
        d.opaque = true;
        for (size_t i = 3; i < size && d.opaque; i += 4)
            d.opaque = bytes[i] == 255;
        d.single.reset();
        if (size == 4) {
            const bool bgra = textureFormat_ == SDL_PIXELFORMAT_ARGB8888;
            d.single = Color32{bytes[bgra ? 2 : 0], bytes[1], bytes[bgra ? 0 : 2], bytes[3]};
        }
    });
    d.version = t.version();
    d.lastNeeded = frame_;
    // Only a picture its file can give again may give up its device copy.
    d.reloadable = !t.pixelsResident();
    return &d;
}

SDL_Texture* Painter::DeviceCopy(const Texture& t) {
    DeviceTexture* d = Upload(t);
    return d && Original(t, *d) ? d->texture : nullptr;
}

bool Painter::Original(const Texture& t, DeviceTexture& d) {
    d.lastNeeded = frame_;
    if (d.texture) return true;
    // Given up while only its scaled copies were drawn: read from its file again.
    d.texture =
        SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC, d.width, d.height);
    if (!d.texture) {
        Log::Error(std::string("Painter: can't create a texture: ") + SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(d.texture, SDL_ScaleModeLinear);
    t.UploadPixels(textureFormat_, [&](const void* pixels) {
        SDL_UpdateTexture(d.texture, nullptr, pixels, t.width() * 4);
    });
    return true;
}

bool Painter::HasScaledCopy(const DeviceTexture& d, const SDL_Rect& source, int width,
                            int height) const {
    // As ScaledFor: a copy far larger than the screen is not drawn.
    if (static_cast<int64_t>(width) * height > 4LL * width_ * height_) return false;
    for (const Scaled& c : d.scaled)
        if (c.texture && c.x == source.x && c.y == source.y && c.w == source.w && c.h == source.h &&
            c.width == width && c.height == height)
            return true;
    return false;
}

size_t Painter::originalCount() const {
    size_t n = 0;
    for (const auto& [uid, d] : textures_)
        n += d.texture != nullptr;
    return n;
}

SDL_Texture* Painter::ScaledCopy(SDL_Texture* original, const SDL_Rect& source, int width,
                                 int height) {
    SDL_Texture* copy =
        SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!copy) return nullptr;
    // The renderer's own linear stretch, once: the copy holds what a stretched draw would show.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    // Redirects drawing into the copy; the previous target is put back below, or later draws would
    // land in the copy.
    SDL_SetRenderTarget(renderer_, copy);
    // Without blending, the source's alpha is written as it is and not mixed with the new
    // texture's undefined contents. The colour and alpha reset removes the tint of an earlier
    // draw, which would otherwise be baked into the copy.
    SDL_SetTextureBlendMode(original, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(original, 255, 255, 255);
    SDL_SetTextureAlphaMod(original, 255);
    SDL_RenderCopy(renderer_, original, &source, nullptr);
    SDL_SetTextureBlendMode(original, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(copy, SDL_ScaleModeLinear);
    ++scaledCopiesMade_;
    return copy;
}

void Painter::TouchScaled(DeviceTexture& d, const SDL_Rect& source, int width, int height) {
    for (Scaled& c : d.scaled)
        if (c.x == source.x && c.y == source.y && c.w == source.w && c.h == source.h &&
            c.width == width && c.height == height) {
            if (c.lastFrame + 1 == frame_) ++c.frames;
            c.lastFrame = frame_;
            return;
        }
}

SDL_Texture* Painter::ScaledFor(DeviceTexture& d, const SDL_Rect& source, int width, int height) {
    if (width <= 0 || height <= 0 || (width == source.w && height == source.h)) return nullptr;
    // Far larger than the screen: not worth holding.
    if (static_cast<int64_t>(width) * height > 4LL * width_ * height_) return nullptr;
    Scaled* found = nullptr;
    for (Scaled& c : d.scaled)
        if (c.x == source.x && c.y == source.y && c.w == source.w && c.h == source.h &&
            c.width == width && c.height == height) {
            found = &c;
            break;
        }
    if (!found) {
        if (d.scaled.size() >= kMaxScaledCandidates) {
            // The size tried longest ago, and never made, gives its slot.
            auto oldest = std::min_element(d.scaled.begin(), d.scaled.end(),
                                           [](const Scaled& a, const Scaled& b) {
                                               if (!a.texture != !b.texture) return !a.texture;
                                               return a.lastFrame < b.lastFrame;
                                           });
            if (oldest->texture) return nullptr;
            d.scaled.erase(oldest);
        }
        d.scaled.push_back(
            {source.x, source.y, source.w, source.h, width, height, nullptr, frame_, 1});
        return nullptr;
    }
    if (found->lastFrame + 1 == frame_)
        ++found->frames;
    else if (found->lastFrame != frame_)
        found->frames = 1;
    found->lastFrame = frame_;
    if (found->texture || found->frames < kSettleFrames) return found->texture;
    const auto made = static_cast<size_t>(std::count_if(
        d.scaled.begin(), d.scaled.end(), [](const Scaled& c) { return c.texture != nullptr; }));
    if (made >= kMaxScaledCopies) return nullptr;
    found->texture = ScaledCopy(d.texture, source, width, height);
    // Sizes not drawn while this one settled are sizes left behind (a screen or a camera that
    // changed). Once a picture's copies add up to more than a quarter of the screen, those go
    // now, oldest first, rather than after a while, so a change of size holds one large picture,
    // not two; small ones (an animated icon's sizes) stay to be drawn again.
    auto bytes = [](const Scaled& c) { return static_cast<int64_t>(c.width) * c.height * 4; };
    int64_t held = 0;
    for (const Scaled& c : d.scaled)
        if (c.texture) held += bytes(c);
    const int64_t budget = static_cast<int64_t>(width_) * height_;  // a quarter, in bytes
    while (held > budget) {
        Scaled* oldest = nullptr;
        for (Scaled& c : d.scaled)
            if (c.texture && &c != found &&
                c.lastFrame + static_cast<uint64_t>(found->frames) <= frame_ &&
                (!oldest || c.lastFrame < oldest->lastFrame))
                oldest = &c;
        if (!oldest) break;
        SDL_DestroyTexture(oldest->texture);
        oldest->texture = nullptr;
        oldest->frames = 0;
        held -= bytes(*oldest);
    }
    return found->texture;
}

void Painter::DrawQuad(const Texture* texture, const Rect& source, const std::array<Vec2, 4>& c,
                       Color tint) {
    if (tint.a <= 0) return;
    const Vec2 right = c[3] - c[0];
    const Vec2 up = c[1] - c[0];
    const float w = right.Length();
    const float h = up.Length();
    if (w < 1e-4F || h < 1e-4F) return;
    const Vec2 far = c[0] + right + up - c[2];
    const bool rectangle = std::fabs(Vec2::Dot(right, up)) <= 1e-3F * w * h &&
                           std::fabs(far.x) + std::fabs(far.y) <= 1e-2F;
    DeviceTexture* device = texture ? Upload(*texture) : nullptr;
    if (texture && !device) return;

    if (rectangle) {
        const double angle = std::atan2(right.y, right.x) * 180.0 / std::numbers::pi;
        // Upright pictures have their top above (smaller y than) their bottom: the cross product
        // of right and up is negative on a y-down screen. Positive means mirrored top to bottom.
        const bool mirrored = right.x * up.y - right.y * up.x > 0;
        const bool upright = std::fabs(angle) < 1e-3 && !mirrored;
        if (!device && upright) {
            FillRect(Rect(c[1].x, c[1].y, w, h), tint);
            return;
        }
        if (device) {
            SDL_Rect src{static_cast<int>(std::lround(source.x)),
                         static_cast<int>(std::lround(source.y)),
                         static_cast<int>(std::lround(source.width)),
                         static_cast<int>(std::lround(source.height))};
            Rect to(c[1].x, c[1].y, w, h);
            if (upright && clipped_ && src.w > 0 && src.h > 0 &&
                (to.x < clip_.x || to.y < clip_.y || to.xMax() > clip_.xMax() ||
                 to.yMax() > clip_.yMax())) {
                // Only the source pixels that land inside the clip, whole ones, and the screen
                // rectangle they cover exactly: the picture stays where it was.
                const float kx = w / static_cast<float>(src.w), ky = h / static_cast<float>(src.h);
                const float x0 = std::max(to.x, clip_.x), x1 = std::min(to.xMax(), clip_.xMax());
                const float y0 = std::max(to.y, clip_.y), y1 = std::min(to.yMax(), clip_.yMax());
                if (x1 <= x0 || y1 <= y0) return;
                const int i0 = static_cast<int>(std::floor((x0 - to.x) / kx));
                const int i1 = std::min(src.w, static_cast<int>(std::ceil((x1 - to.x) / kx)));
                const int j0 = static_cast<int>(std::floor((y0 - to.y) / ky));
                const int j1 = std::min(src.h, static_cast<int>(std::ceil((y1 - to.y) / ky)));
                to = Rect(to.x + static_cast<float>(i0) * kx, to.y + static_cast<float>(j0) * ky,
                          static_cast<float>(i1 - i0) * kx, static_cast<float>(j1 - j0) * ky);
                src = {src.x + i0, src.y + j0, i1 - i0, j1 - j0};
            }
            const float dw = upright ? to.width : w, dh = upright ? to.height : h;
            // The picture itself is needed unless a scaled copy of it is drawn.
            const bool fill = upright && device->single && !recorder_;
            if (!fill && !HasScaledCopy(*device, src, static_cast<int>(dw), static_cast<int>(dh)) &&
                !Original(*texture, *device))
                return;
            if (recorder_ && !Original(*texture, *device)) return;
            SDL_Texture* tex = device->texture;
            if (recorder_) {
                const Vec2 at =
                    upright ? to.position() : c[0] + (right + up) * 0.5F - Vec2{w / 2, h / 2};
                DrawRecord& r = recorder_->emplace_back();
                r.kind = DrawRecord::Kind::Copy;
                r.texture = tex;
                r.source = Rect(static_cast<float>(src.x), static_cast<float>(src.y),
                                static_cast<float>(src.w), static_cast<float>(src.h));
                r.screen = upright ? to : Rect(at.x, at.y, w, h);
                r.angle = upright ? 0.0 : angle;
                r.mirrored = mirrored;
                r.color = tint;
            }
            const SDL_Color s = ToSdl(tint);
            Command& cmd = st_->current.commands.emplace_back();
            ++drawCalls_;
            if (upright && device->single) {
                // One colour stretched over a rectangle is a fill, at a fraction of the cost.
                const Color32 p = *device->single;
                auto mul = [](uint8_t a, uint8_t b) {
                    return static_cast<uint8_t>((a * b + 127) / 255);
                };
                cmd.kind = Command::Kind::Fill;
                cmd.color = {mul(p.r, s.r), mul(p.g, s.g), mul(p.b, s.b), mul(p.a, s.a)};
                cmd.dst = {to.x, to.y, to.width, to.height};
                if (cmd.color.a == 0) st_->current.commands.pop_back();
                return;
            }
            cmd.kind = Command::Kind::Copy;
            cmd.uid = texture->uid();
            cmd.version = device->version;
            cmd.device = device;
            cmd.src = src;
            cmd.color = s;
            if (upright) {
                cmd.dst = {to.x, to.y, to.width, to.height};
            } else {
                const Vec2 centre = c[0] + (right + up) * 0.5F;
                cmd.dst = {centre.x - w / 2, centre.y - h / 2, w, h};
                cmd.angle = angle;
                cmd.mirrored = mirrored;
            }
            return;
        }
    }
    float tw = texture ? static_cast<float>(texture->width()) : 1.0F;
    float th = texture ? static_cast<float>(texture->height()) : 1.0F;
    float u0 = source.x / tw, u1 = source.xMax() / tw;
    float v0 = source.y / th, v1 = source.yMax() / th;
    const Vertex v[4] = {{c[0], tint, {u0, v1}},
                         {c[1], tint, {u0, v0}},
                         {c[2], tint, {u1, v0}},
                         {c[3], tint, {u1, v1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(texture, v, idx);
}

void Painter::DrawTexture(const Texture& texture, const Rect& screen, Color tint) {
    Rect src(0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height()));
    DrawQuad(&texture, src,
             {Vec2{screen.x, screen.yMax()}, Vec2{screen.x, screen.y},
              Vec2{screen.xMax(), screen.y}, Vec2{screen.xMax(), screen.yMax()}},
             tint);
}

void Painter::DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                            std::span<const int> indices) {
    if (vertices.empty() || indices.size() < 3) return;
    DeviceTexture* device = texture ? Upload(*texture) : nullptr;
    if (texture && !device) return;
    if (device && !Original(*texture, *device)) return;
    SDL_Texture* tex = device ? device->texture : nullptr;
    Command& cmd = st_->current.commands.emplace_back();
    cmd.kind = Command::Kind::Geometry;
    if (device) {
        cmd.uid = texture->uid();
        cmd.version = device->version;
        cmd.device = device;
    }
    auto& sv = st_->current.vertices;
    cmd.firstVertex = static_cast<uint32_t>(sv.size());
    cmd.vertexCount = static_cast<uint32_t>(vertices.size());
    for (const Vertex& v : vertices)
        sv.push_back({{v.position.x, v.position.y}, ToSdl(v.color), {v.uv.x, v.uv.y}});
    cmd.firstIndex = static_cast<uint32_t>(st_->current.indices.size());
    cmd.indexCount = static_cast<uint32_t>(indices.size());
    st_->current.indices.insert(st_->current.indices.end(), indices.begin(), indices.end());
    ++drawCalls_;
    if (recorder_) {
        DrawRecord& r = recorder_->emplace_back();
        r.kind = DrawRecord::Kind::Triangles;
        r.texture = tex;
        r.vertices.assign(vertices.begin(), vertices.end());
        r.indices.assign(indices.begin(), indices.end());
    }
}

// Finds or makes the cached pictures of a text. Colours are not in the key because DrawText
// applies them as tints, so recoloured text needs no new rasterising. The result stays valid until
// a later BeginFrame drops the entry.
const Painter::TextEntry* Painter::Text(std::string_view text, const TextStyle& style,
                                        int wrapWidth) {
    if (text.empty() || style.pixelSize <= 0) return nullptr;
    const TextKeyView key{text,
                          style.pixelSize,
                          wrapWidth,
                          static_cast<int>(style.alignment) % 3,
                          style.outlinePixels,
                          style.bold};
    auto it = text_.find(key);
    if (it == text_.end()) {
        TextEntry e;
        e.fill = fonts_.Rasterize(text, style.pixelSize, style.bold, wrapWidth, style.alignment);
        if (e.fill && style.outlinePixels > 0)
            e.outline = fonts_.Rasterize(text, style.pixelSize, style.bold, wrapWidth,
                                         style.alignment, style.outlinePixels);
        ++textRasterised_;
        // A failed rasterisation is stored as well, with a null fill, so it is not tried again on
        // every draw.
        it = text_
                 .emplace(TextKey{std::string(text), key.size, key.wrap, key.alignment, key.outline,
                                  key.bold},
                          std::move(e))
                 .first;
    }
    // Measuring also comes through here, so text that is only measured stays cached too.
    it->second.lastFrame = frame_;
    return it->second.fill ? &it->second : nullptr;
}

Vec2 Painter::MeasureText(std::string_view text, const TextStyle& style, float wrapWidth) {
    // A width of 0 or less means no wrapping. Fractions are cut off as in DrawText, so measuring
    // and drawing a wrapped text at 100.7 both use 100 and share one entry.
    const TextEntry* e = Text(text, style, std::max(0, static_cast<int>(wrapWidth)));
    if (!e) return {};
    return {static_cast<float>(e->fill->width()), static_cast<float>(e->fill->height())};
}

Vec2 Painter::DrawText(std::string_view text, const TextStyle& style, const Rect& box) {
    // Fully transparent text returns a zero size without being rasterised; MeasureText gives the
    // size whatever the colour.
    if (style.color.a <= 0) return {};
    // At least 1, because 0 would turn wrapping off for a very narrow box.
    int wrap = style.wrap ? std::max(1, static_cast<int>(std::floor(box.width))) : 0;
    const TextEntry* e = Text(text, style, wrap);
    if (!e) return {};
    const auto w = static_cast<float>(e->fill->width());
    const auto h = static_cast<float>(e->fill->height());
    // The alignment counts through a grid of three by three, row by row: 5 is column 2, row 1, so
    // right and middle. Text 80 wide in a box 200 wide starts at offset 0, 60 or 120; text wider
    // than the box spills over, when centred equally on both sides.
    const int column = static_cast<int>(style.alignment) % 3;
    const int row = static_cast<int>(style.alignment) / 3;
    float x = box.x + (column == 0 ? 0 : column == 1 ? (box.width - w) / 2 : box.width - w);
    float y = box.y + (row == 0 ? 0 : row == 1 ? (box.height - h) / 2 : box.height - h);
    // Whole pixels keep the glyphs sharp.
    x = std::round(x);
    y = std::round(y);
    // Shadow, outline and fill are drawn in this order so that later ones cover earlier ones. The
    // text's alpha scales the other two, so everything fades together: a shadow of 0.5 under text
    // of 0.4 is drawn at 0.2.
    if (style.shadowOffset.x != 0 || style.shadowOffset.y != 0) {
        Color sc = style.shadowColor;
        sc.a *= style.color.a;
        DrawTexture(*e->fill, Rect(x + style.shadowOffset.x, y + style.shadowOffset.y, w, h), sc);
    }
    if (e->outline) {
        const auto ow = static_cast<float>(e->outline->width());
        const auto oh = static_cast<float>(e->outline->height());
        Color oc = style.outlineColor;
        oc.a *= style.color.a;
        // The outlined picture is larger than the fill and is centred on it: 84 against 80 wide
        // moves it 2 pixels left.
        DrawTexture(*e->outline,
                    Rect(x - std::round((ow - w) / 2), y - std::round((oh - h) / 2), ow, oh), oc);
    }
    DrawTexture(*e->fill, Rect(x, y, w, h), style.color);
    // The size of the fill alone, without outline or shadow, so it agrees with MeasureText.
    return {w, h};
}

}  // namespace engine
