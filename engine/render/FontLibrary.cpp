/*
 * Turns UTF-8 text into white textures through SDL_ttf, opening a font file when a size and weight
 * is first asked for. Rasterize gets its face from Get, which returns a cached one or opens it,
 * then copies the rendered surface into a tightly packed texture. The faces stay open in one map
 * until the library is destroyed, and have to be closed before SDL_ttf shuts down.
 */
#include "engine/render/FontLibrary.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/Log.h"

namespace engine {

namespace {
constexpr int kMaxPixelSize = 512;
}  // namespace

struct FontLibrary::Face {
    TTF_Font* font = nullptr;
    ~Face() {
        if (font) TTF_CloseFont(font);
    }
};

FontLibrary::FontLibrary(std::filesystem::path assetsDir) : assetsDir_(std::move(assetsDir)) {
    // TTF_Init and TTF_Quit are reference counted, so several engines may hold one each.
    if (TTF_Init() == 0)
        ttfReady_ = true;
    else
        Log::Error(std::string("Text: can't start SDL_ttf: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
    // Members are destroyed after this body, so without this line the faces would call
    // TTF_CloseFont after TTF_Quit.
    faces_.clear();
    if (ttfReady_) TTF_Quit();
}

std::vector<std::filesystem::path> FontLibrary::SearchPath(const std::filesystem::path& assetsDir,
                                                           bool bold) {
    // The game ships its font: no distribution's font folder is assumed.
    std::filesystem::path fonts = assetsDir / "Resources" / "Fonts";
    return {fonts / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf")};
}

bool FontLibrary::available() {
    return Get(14, false) != nullptr;
}

FontLibrary::Face* FontLibrary::Get(int pixelSize, bool bold) {
    if (!ttfReady_) return nullptr;
    // Clamped before the key is built, so requests for 600 and 900 share the entry for 512, and 0
    // or less becomes 1.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();

    auto face = std::make_unique<Face>();
    std::error_code ec;
    auto open = [&](bool wantBold) {
        for (const auto& p : SearchPath(assetsDir_, wantBold)) {
            if (!std::filesystem::is_regular_file(p, ec)) continue;
            face->font = TTF_OpenFont(p.c_str(), pixelSize);
            if (face->font) return true;
            Log::Error("Text: can't open font " + p.string() + ": " + TTF_GetError());
        }
        return false;
    };
    // Without a usable bold file the regular one is opened as a separate face under the bold key,
    // so the style set on it doesn't reach the regular face of that size.
    if (!open(bold) && bold && open(false)) TTF_SetFontStyle(face->font, TTF_STYLE_BOLD);
    // A failure isn't cached: the next call searches again, and the flag holds this message to
    // one.
    if (!face->font) {
        if (!reportedMissing_) {
            reportedMissing_ = true;
            std::string looked;
            for (const auto& p : SearchPath(assetsDir_, false))
                looked += " " + p.string();
            Log::Error("Text: no font file found (looked for" + looked +
                       "); the assets folder is incomplete. Text is not drawn.");
        }
        return nullptr;
    }
    // The map owns the face and drops none before the destructor, so the pointer stays good for
    // the library's lifetime.
    Face* raw = face.get();
    faces_[key] = std::move(face);
    return raw;
}

std::shared_ptr<Texture> FontLibrary::Rasterize(std::string_view utf8, int pixelSize, bool bold,
                                                int wrapWidth, TextAnchor align, int outline) {
    if (utf8.empty()) return nullptr;
    Face* face = Get(pixelSize, bold);
    if (!face) return nullptr;
    TTF_Font* font = face->font;

    int column = static_cast<int>(align) % 3;
    TTF_SetFontWrappedAlign(font, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                : TTF_WRAPPED_ALIGN_RIGHT);
    TTF_SetFontOutline(font, std::max(0, outline));
    // SDL_ttf reads a C string, which a view needn't be: this copy ends at the first NUL, or takes
    // the whole text when there is none.
    std::string text(utf8.substr(0, utf8.find('\0')));
    SDL_Surface* s =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                       static_cast<Uint32>(std::max(0, wrapWidth)));
    TTF_SetFontOutline(font, 0);
    if (!s) return nullptr;  // nothing to draw (only white space) or an encoding error
    std::shared_ptr<Texture> out;
    if (s->w > 0 && s->h > 0 && s->w <= Texture::kMaxDimension && s->h <= Texture::kMaxDimension) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        if (rgba) {
            std::vector<uint8_t> px(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) *
                                    4);
            SDL_LockSurface(rgba);
            // Rows are copied one at a time because the surface's pitch may exceed width * 4,
            // while the texture's buffer has no padding.
            for (int y = 0; y < rgba->h; ++y)
                std::memcpy(&px[static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4],
                            static_cast<const uint8_t*>(rgba->pixels) +
                                static_cast<ptrdiff_t>(y) * rgba->pitch,
                            static_cast<size_t>(rgba->w) * 4);
            SDL_UnlockSurface(rgba);
            out = std::make_shared<Texture>(1, 1);
            out->SetPixels(rgba->w, rgba->h, std::move(px));
            SDL_FreeSurface(rgba);
        }
    }
    SDL_FreeSurface(s);
    return out;
}

}  // namespace engine
