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

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F));
}
SDL_Color ToSdl(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

}  // namespace

struct Painter::Scratch {
    std::vector<uint8_t> pixels;
    std::vector<SDL_Vertex> vertices;
};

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
    for (auto& [uid, t] : textures_)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

void Painter::Release(uint64_t uid) {
    auto it = textures_.find(uid);
    if (it == textures_.end()) return;
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
}

void Painter::BeginFrame() {
    ++frame_;
    drawCalls_ = 0;
    textRasterised_ = 0;
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    std::erase_if(
        text_, [this](const auto& kv) { return frame_ - kv.second.lastFrame > kTextKeepFrames; });
    for (uint64_t uid : Texture::TakeReleased())
        Release(uid);
}

void Painter::Clear(Color c) {
    SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
    SDL_RenderClear(renderer_);
    ++drawCalls_;
}

void Painter::FillRect(const Rect& screen, Color c) {
    if (c.a <= 0 || screen.width <= 0 || screen.height <= 0) return;
    SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
    SDL_FRect r{screen.x, screen.y, screen.width, screen.height};
    SDL_RenderFillRectF(renderer_, &r);
    ++drawCalls_;
}

SDL_Texture* Painter::Upload(const Texture& t) {
    DeviceTexture& d = textures_[t.uid()];
    if (d.texture && d.version == t.version()) return d.texture;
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
    const int pitch = t.width() * 4;
    if (textureFormat_ == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(d.texture, nullptr, t.pixels().data(), pitch);
    } else {
        scratch_->pixels.resize(t.pixels().size());
        SDL_ConvertPixels(t.width(), t.height(), SDL_PIXELFORMAT_RGBA32, t.pixels().data(), pitch,
                          textureFormat_, scratch_->pixels.data(), pitch);
        SDL_UpdateTexture(d.texture, nullptr, scratch_->pixels.data(), pitch);
    }
    d.version = t.version();
    return d.texture;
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
    SDL_Texture* tex = texture ? Upload(*texture) : nullptr;
    if (texture && !tex) return;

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
            SDL_Color s = ToSdl(tint);
            SDL_SetTextureColorMod(tex, s.r, s.g, s.b);
            SDL_SetTextureAlphaMod(tex, s.a);
            SDL_Rect src{static_cast<int>(std::lround(source.x)),
                         static_cast<int>(std::lround(source.y)),
                         static_cast<int>(std::lround(source.width)),
                         static_cast<int>(std::lround(source.height))};
            ++drawCalls_;
            if (upright) {
                SDL_FRect dst{c[1].x, c[1].y, w, h};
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
    SDL_Texture* tex = texture ? Upload(*texture) : nullptr;
    if (texture && !tex) return;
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
}

const Painter::TextEntry* Painter::Text(std::string_view text, const TextStyle& style,
                                        int wrapWidth) {
    if (text.empty() || style.pixelSize <= 0) return nullptr;
    std::string key(text);
    key += '\0';
    key += std::to_string(style.pixelSize) + (style.bold ? "b" : "r") + std::to_string(wrapWidth) +
           "a" + std::to_string(static_cast<int>(style.alignment) % 3) + "o" +
           std::to_string(style.outlinePixels);
    auto it = text_.find(key);
    if (it == text_.end()) {
        TextEntry e;
        e.fill = fonts_.Rasterize(text, style.pixelSize, style.bold, wrapWidth, style.alignment);
        if (e.fill && style.outlinePixels > 0)
            e.outline = fonts_.Rasterize(text, style.pixelSize, style.bold, wrapWidth,
                                         style.alignment, style.outlinePixels);
        ++textRasterised_;
        it = text_.emplace(std::move(key), std::move(e)).first;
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
