// Draws on the renderer's current frame in screen pixels (origin at the top left, y down):
// textured or plain quads, triangle lists, and text. World renderers, UI canvases and the
// immediate-mode GUI all draw through it. Keeps the device copies of textures (made when a texture
// is first drawn, refreshed when it changes, released when it is destroyed) and a cache of
// rasterised text, so that a frame of unchanged text rasterises nothing.
//
// A picture drawn at another size than its own is stretched on every draw, which costs a
// software renderer the whole picture each time. So once a part of a texture has been drawn at
// the same whole-pixel size for kSettleFrames frames in a row, the painter keeps a copy scaled to
// that size on the device and draws that one pixel for pixel; copies not drawn for a while go, so
// a new screen size brings new copies. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/TextStyle.h"
#include "engine/render/Texture.h"

struct SDL_Rect;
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
    // Limits every later draw to a screen rectangle (null: the whole output). Clear ignores it.
    // An upright picture reaching past the rectangle is cut to the part inside first, so a
    // magnified view costs what it shows, not the size of its magnified pictures.
    void SetClip(const Rect* screen);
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

    // Frames a size must be drawn in a row before a scaled copy is made for it.
    static constexpr int kSettleFrames = 2;
    // Scaled copies one texture keeps at most.
    static constexpr size_t kMaxScaledCopies = 16;

    // Draws are kept and executed together at Flush (the render system flushes before it reads
    // or presents the frame): the lowest draws that stayed the same for three frames are drawn
    // once into a picture of the output's size and copied in their place while they stay the
    // same, and draws hidden below one that covers the whole output are left out. Whoever reads
    // the output in the middle of a frame flushes first.
    void Flush();
    // Draws this frame took from the cached picture, and pictures made since the painter began
    // (diagnostics and tests).
    size_t cachedDraws() const { return cachedDrawn_; }
    int cachesMade() const { return cachesMade_; }
    // Draws this frame left out because an opaque rectangle drawn later hides them whole.
    size_t hiddenDraws() const { return hiddenDrawn_; }
    // The cached picture needs at least this many draws above the one that covers the output.
    static constexpr size_t kMinCachedDraws = 2;

    // Draw calls and text rasterisations since BeginFrame (diagnostics and tests).
    int drawCalls() const { return drawCalls_; }
    int textRasterised() const { return textRasterised_; }
    size_t cachedTextCount() const { return text_.size(); }
    // Scaled copies made since BeginFrame, and held now (diagnostics and tests).
    int scaledCopiesMade() const { return scaledCopiesMade_; }
    size_t scaledCopyCount() const;
    // Textures whose own device copy is held (those drawn only through scaled copies for a
    // while give theirs up when their file can give it back).
    size_t originalCount() const;

    // What one draw asked of the renderer, before any scaled copy stood in (benchmarks replay
    // frames from these with raw calls).
    struct DrawRecord {
        enum class Kind { Clear, Fill, Copy, Triangles };
        Kind kind = Kind::Clear;
        SDL_Texture* texture = nullptr;  // Copy, Triangles: the device copy at its own size
        Rect source;                     // Copy: the part of the texture, in its pixels
        Rect screen;                     // Fill, Copy: screen rectangle (unrotated for a copy)
        double angle = 0;                // Copy: degrees clockwise
        bool mirrored = false;           // Copy: flipped top to bottom
        Color color;                     // Clear, Fill: the colour; Copy: the tint
        std::vector<Vertex> vertices;    // Triangles
        std::vector<int> indices;
    };
    // While set, every draw is also appended to `out` (null stops).
    void SetRecorder(std::vector<DrawRecord>* out) { recorder_ = out; }

    // Tools and benchmarks: the device copy a texture is drawn from (made now if need be), and
    // the scaled copy of `source` at width x height (made now). Owned by the painter.
    SDL_Texture* DeviceCopy(const Texture& t);
    SDL_Texture* ScaledCopy(SDL_Texture* original, const SDL_Rect& source, int width, int height);

  private:
    struct Scaled {
        int x = 0, y = 0, w = 0, h = 0;  // the part of the texture
        int width = 0, height = 0;       // drawn size in pixels
        SDL_Texture* texture = nullptr;  // null until the size has settled
        uint64_t lastFrame = 0;
        int frames = 0;  // frames in a row it was drawn at this size
    };
    struct DeviceTexture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        int width = 0, height = 0;
        bool opaque = false;            // every pixel's alpha is 255
        bool reloadable = false;        // its Texture can read its pixels from its file again
        uint64_t lastNeeded = 0;        // frame a draw last needed `texture` itself
        std::optional<Color32> single;  // the colour of a 1x1 picture
        std::vector<Scaled> scaled;
    };
    struct Command;
    struct Frame;
    struct Cache;
    struct State;
    struct TextEntry {
        std::shared_ptr<Texture> fill, outline;
        uint64_t lastFrame = 0;
    };
    // Text cache key; looked up through TextKeyView without building a string.
    struct TextKeyView {
        std::string_view text;
        int size, wrap, alignment, outline;
        bool bold;
    };
    struct TextKey {
        std::string text;
        int size, wrap, alignment, outline;
        bool bold;
        TextKeyView view() const { return {text, size, wrap, alignment, outline, bold}; }
    };
    struct TextKeyHash {
        using is_transparent = void;
        size_t operator()(const TextKeyView& k) const;
        size_t operator()(const TextKey& k) const { return (*this)(k.view()); }
    };
    struct TextKeyEqual {
        using is_transparent = void;
        static bool Same(const TextKeyView& a, const TextKeyView& b);
        bool operator()(const TextKey& a, const TextKey& b) const {
            return Same(a.view(), b.view());
        }
        bool operator()(const TextKeyView& a, const TextKey& b) const { return Same(a, b.view()); }
        bool operator()(const TextKey& a, const TextKeyView& b) const { return Same(a.view(), b); }
    };

    DeviceTexture* Upload(const Texture& t);
    // The scaled copy to draw `source` of `d` at width x height, or null to stretch the original.
    SDL_Texture* ScaledFor(DeviceTexture& d, const SDL_Rect& source, int width, int height);
    // Keeps the scaled copy of `source` at width x height from going stale, without making it.
    void TouchScaled(DeviceTexture& d, const SDL_Rect& source, int width, int height);
    // A made scaled copy of `source` at width x height exists.
    bool HasScaledCopy(const DeviceTexture& d, const SDL_Rect& source, int width, int height) const;
    // Makes sure `d` holds the picture itself (read again if it was given up); false on failure.
    bool Original(const Texture& t, DeviceTexture& d);
    static bool Same(const Frame& a, size_t ia, const Frame& b, size_t ib);
    void Execute(const Frame& f, size_t i);
    void ReleaseScaled(DeviceTexture& d);
    void DropStaleScaled();
    const TextEntry* Text(std::string_view text, const TextStyle& style, int wrapWidth);
    void Release(uint64_t uid);

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    uint32_t textureFormat_;
    int width_ = 0, height_ = 0;
    uint64_t frame_ = 0;
    int drawCalls_ = 0;
    int textRasterised_ = 0;
    int scaledCopiesMade_ = 0;
    std::vector<DrawRecord>* recorder_ = nullptr;
    bool clipped_ = false;
    Rect clip_;
    std::unordered_map<uint64_t, DeviceTexture> textures_;
    std::unordered_map<TextKey, TextEntry, TextKeyHash, TextKeyEqual> text_;
    std::unique_ptr<State> st_;
    size_t executed_ = 0;     // draws of this frame already executed
    size_t cachedDrawn_ = 0;  // draws of this frame that came from the cached picture
    size_t hiddenDrawn_ = 0;  // draws of this frame hidden whole under a later opaque one
    int cachesMade_ = 0;
};

}  // namespace engine
