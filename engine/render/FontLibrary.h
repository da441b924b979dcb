// Fonts for text (SDL2_ttf): finds the font files and rasterises text into textures of white
// glyphs whose alpha is the coverage, so that one picture serves every colour.
//
// The fonts come with the assets (DejaVu Sans, its licence beside it):
//   regular: <assets>/Resources/Fonts/DejaVuSans.ttf
//   bold:    <assets>/Resources/Fonts/DejaVuSans-Bold.ttf, else the regular font made bold
// Without any font file, text is not drawn and one error says which files were looked for.
// Works without a window. Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/TextStyle.h"
#include "engine/render/Texture.h"

namespace engine {

class FontLibrary {
  public:
    explicit FontLibrary(std::filesystem::path assetsDir);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The files looked for, in order.
    static std::vector<std::filesystem::path> SearchPath(const std::filesystem::path& assetsDir,
                                                         bool bold);
    bool available();

    // White text on transparent pixels. `wrapWidth` in pixels (0: break only at newlines);
    // `align` chooses left, centre or right for the lines; `outline` > 0 gives the glyphs grown
    // by that many pixels (for an outline drawn under the text). Null for empty text, no font,
    // or a picture beyond the texture limits.
    std::shared_ptr<Texture> Rasterize(std::string_view utf8, int pixelSize, bool bold,
                                       int wrapWidth, TextAnchor align, int outline = 0);

  private:
    struct Face;
    Face* Get(int pixelSize, bool bold);

    std::filesystem::path assetsDir_;
    bool ttfReady_ = false;
    bool reportedMissing_ = false;
    std::map<std::pair<int, bool>, std::unique_ptr<Face>> faces_;
};

}  // namespace engine
