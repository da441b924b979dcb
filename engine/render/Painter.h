// Draws on the renderer's current frame in screen pixels (origin at the top left, y down):
// textured or plain quads, triangle lists, and text. World renderers, UI canvases and the
// immediate-mode GUI all draw through it. Keeps the device copies of textures (made when a texture
// is first drawn, refreshed when it changes, released when it is destroyed) and a cache of
// rasterised text, so that a frame of unchanged text rasterises nothing. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/TextStyle.h"
#include "engine/render/Texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class FontLibrary;

class Painter {
  public:
    struct Vertex {
        Vec2 position;  // screen pixels
        Color color = Color::White();
        Vec2 uv;  // 0..1 across the texture, from its top left
    };

    // `renderer` and `fonts` must outlive the painter.
    Painter(SDL_Renderer* renderer, FontLibrary& fonts);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Output size in pixels, read at BeginFrame.
    int width() const { return width_; }
    int height() const { return height_; }

    // Start of a frame: reads the output size, releases device copies of destroyed textures and
    // text not drawn for a while.
    void BeginFrame();
    void Clear(Color c);
    void FillRect(const Rect& screen, Color c);
    // A picture on four screen corners, in the order bottom left, top left, top right, bottom
    // right of the picture; `source` is the part of the texture in its pixels (from its top
    // left). A null texture fills with `tint`. Rectangles (also rotated or mirrored) are copied,
    // other shapes go through triangles.
    void DrawQuad(const Texture* texture, const Rect& source, const std::array<Vec2, 4>& corners,
                  Color tint);
    // The whole texture stretched over a screen rectangle.
    void DrawTexture(const Texture& texture, const Rect& screen, Color tint = Color::White());
    // Indexed triangles; a null texture draws the vertex colours.
    void DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices);
    // Text in a screen rectangle, aligned and wrapped as the style says; returns the size of the
    // drawn block (0 when nothing was drawn).
    Vec2 DrawText(std::string_view text, const TextStyle& style, const Rect& box);
    // Size the text would take with `wrapWidth` pixels to wrap in (0: no wrapping).
    Vec2 MeasureText(std::string_view text, const TextStyle& style, float wrapWidth);

    // Draw calls and text rasterisations since BeginFrame (diagnostics and tests).
    int drawCalls() const { return drawCalls_; }
    int textRasterised() const { return textRasterised_; }
    size_t cachedTextCount() const { return text_.size(); }

  private:
    struct DeviceTexture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        int width = 0, height = 0;
    };
    struct TextEntry {
        std::shared_ptr<Texture> fill, outline;
        uint64_t lastFrame = 0;
    };

    SDL_Texture* Upload(const Texture& t);
    const TextEntry* Text(std::string_view text, const TextStyle& style, int wrapWidth);
    void Release(uint64_t uid);

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    uint32_t textureFormat_;
    int width_ = 0, height_ = 0;
    uint64_t frame_ = 0;
    int drawCalls_ = 0;
    int textRasterised_ = 0;
    std::unordered_map<uint64_t, DeviceTexture> textures_;
    std::unordered_map<std::string, TextEntry> text_;
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;
};

}  // namespace engine
