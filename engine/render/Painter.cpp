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
constexpr uint64_t kScaledSweepFrames = 60;
// Sizes tried for a scaled copy that one texture remembers (drawn sizes that keep changing, as
// in an animation, never settle and only take these slots).
constexpr size_t kMaxScaledCandidates = 32;

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F));
}
SDL_Color ToSdl(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

}  // namespace

struct Painter::Scratch {
    std::vector<SDL_Vertex> vertices;
};

size_t Painter::TextKeyHash::operator()(const TextKeyView& k) const {
    size_t h = std::hash<std::string_view>()(k.text);
    for (int v : {k.size, k.wrap, k.alignment, k.outline, k.bold ? 1 : 0})
        h = h * 1000003U ^ static_cast<size_t>(v);
    return h;
}

bool Painter::TextKeyEqual::Same(const TextKeyView& a, const TextKeyView& b) {
    return a.size == b.size && a.wrap == b.wrap && a.alignment == b.alignment &&
           a.outline == b.outline && a.bold == b.bold && a.text == b.text;
}

Painter::Painter(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer),
      fonts_(fonts),
      textureFormat_(SDL_PIXELFORMAT_RGBA32),
      scratch_(std::make_unique<Scratch>()) {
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
    text_.clear();
    for (auto& [uid, t] : textures_) {
        ReleaseScaled(t);
        if (t.texture) SDL_DestroyTexture(t.texture);
    }
}

void Painter::Release(uint64_t uid) {
    auto it = textures_.find(uid);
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

size_t Painter::scaledCopyCount() const {
    size_t n = 0;
    for (const auto& [uid, d] : textures_)
        for (const Scaled& c : d.scaled)
            n += c.texture != nullptr;
    return n;
}

void Painter::DropStaleScaled() {
    for (auto& [uid, d] : textures_)
        std::erase_if(d.scaled, [this](Scaled& c) {
            if (frame_ - c.lastFrame <= kScaledKeepFrames) return false;
            if (c.texture) SDL_DestroyTexture(c.texture);
            return true;
        });
}

void Painter::BeginFrame() {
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
    SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
    SDL_RenderClear(renderer_);
    ++drawCalls_;
    if (recorder_) {
        DrawRecord& r = recorder_->emplace_back();
        r.kind = DrawRecord::Kind::Clear;
        r.color = c;
    }
}

void Painter::SetClip(const Rect* screen) {
    clipped_ = screen != nullptr;
    if (!screen) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect r{static_cast<int>(std::floor(screen->x)), static_cast<int>(std::floor(screen->y)),
               static_cast<int>(std::ceil(screen->width)),
               static_cast<int>(std::ceil(screen->height))};
    clip_ = Rect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                 static_cast<float>(r.h));
    SDL_RenderSetClipRect(renderer_, &r);
}

void Painter::FillRect(const Rect& screen, Color c) {
    if (c.a <= 0 || screen.width <= 0 || screen.height <= 0) return;
    SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
    SDL_FRect r{screen.x, screen.y, screen.width, screen.height};
    SDL_RenderFillRectF(renderer_, &r);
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
    if (d.texture && d.version == t.version()) return &d;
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
    });
    d.version = t.version();
    return &d;
}

SDL_Texture* Painter::DeviceCopy(const Texture& t) {
    DeviceTexture* d = Upload(t);
    return d ? d->texture : nullptr;
}

SDL_Texture* Painter::ScaledCopy(SDL_Texture* original, const SDL_Rect& source, int width,
                                 int height) {
    SDL_Texture* copy =
        SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!copy) return nullptr;
    // The renderer's own linear stretch, once: the copy holds what a stretched draw would show.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, copy);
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
    SDL_Texture* tex = device ? device->texture : nullptr;

    if (rectangle) {
        const double angle = std::atan2(right.y, right.x) * 180.0 / std::numbers::pi;
        // Upright pictures have their top above (smaller y than) their bottom: the cross product
        // of right and up is negative on a y-down screen. Positive means mirrored top to bottom.
        const bool mirrored = right.x * up.y - right.y * up.x > 0;
        const bool upright = std::fabs(angle) < 1e-3 && !mirrored;
        if (!tex && upright) {
            FillRect(Rect(c[1].x, c[1].y, w, h), tint);
            return;
        }
        if (tex) {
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
            // The renderer draws whole pixels: w and h are cut to them, as it cuts them.
            const float dw = upright ? to.width : w, dh = upright ? to.height : h;
            if (SDL_Texture* scaled =
                    ScaledFor(*device, src, static_cast<int>(dw), static_cast<int>(dh))) {
                tex = scaled;
                src = {0, 0, static_cast<int>(dw), static_cast<int>(dh)};
            }
            SDL_Color s = ToSdl(tint);
            SDL_SetTextureColorMod(tex, s.r, s.g, s.b);
            SDL_SetTextureAlphaMod(tex, s.a);
            ++drawCalls_;
            if (upright) {
                SDL_FRect dst{to.x, to.y, to.width, to.height};
                SDL_RenderCopyF(renderer_, tex, &src, &dst);
                return;
            }
            const Vec2 centre = c[0] + (right + up) * 0.5F;
            SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
            SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr,
                              mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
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
    SDL_Texture* tex = device ? device->texture : nullptr;
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    auto& sv = scratch_->vertices;
    sv.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        sv[i].position = {vertices[i].position.x, vertices[i].position.y};
        sv[i].color = ToSdl(vertices[i].color);
        sv[i].tex_coord = {vertices[i].uv.x, vertices[i].uv.y};
    }
    SDL_RenderGeometry(renderer_, tex, sv.data(), static_cast<int>(sv.size()), indices.data(),
                       static_cast<int>(indices.size()));
    ++drawCalls_;
    if (recorder_) {
        DrawRecord& r = recorder_->emplace_back();
        r.kind = DrawRecord::Kind::Triangles;
        r.texture = tex;
        r.vertices.assign(vertices.begin(), vertices.end());
        r.indices.assign(indices.begin(), indices.end());
    }
}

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
        it = text_
                 .emplace(TextKey{std::string(text), key.size, key.wrap, key.alignment, key.outline,
                                  key.bold},
                          std::move(e))
                 .first;
    }
    it->second.lastFrame = frame_;
    return it->second.fill ? &it->second : nullptr;
}

Vec2 Painter::MeasureText(std::string_view text, const TextStyle& style, float wrapWidth) {
    const TextEntry* e = Text(text, style, std::max(0, static_cast<int>(wrapWidth)));
    if (!e) return {};
    return {static_cast<float>(e->fill->width()), static_cast<float>(e->fill->height())};
}

Vec2 Painter::DrawText(std::string_view text, const TextStyle& style, const Rect& box) {
    if (style.color.a <= 0) return {};
    int wrap = style.wrap ? std::max(1, static_cast<int>(std::floor(box.width))) : 0;
    const TextEntry* e = Text(text, style, wrap);
    if (!e) return {};
    const auto w = static_cast<float>(e->fill->width());
    const auto h = static_cast<float>(e->fill->height());
    const int column = static_cast<int>(style.alignment) % 3;
    const int row = static_cast<int>(style.alignment) / 3;
    float x = box.x + (column == 0 ? 0 : column == 1 ? (box.width - w) / 2 : box.width - w);
    float y = box.y + (row == 0 ? 0 : row == 1 ? (box.height - h) / 2 : box.height - h);
    // Whole pixels keep the glyphs sharp.
    x = std::round(x);
    y = std::round(y);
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
        DrawTexture(*e->outline,
                    Rect(x - std::round((ow - w) / 2), y - std::round((oh - h) / 2), ow, oh), oc);
    }
    DrawTexture(*e->fill, Rect(x, y, w, h), style.color);
    return {w, h};
}

}  // namespace engine
