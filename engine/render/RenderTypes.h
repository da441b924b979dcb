// Registration of the render module: component types for scene files (Camera, SpriteRenderer,
// ShapeRenderer, LineRenderer) and resource loaders for pictures: Texture and Sprite from ".png",
// ".jpg" and ".jpeg" files under assets/Resources. A sprite covers the whole picture and shares
// the pixels with the texture of the same path.
//
// Sprite import settings come from "manifest.json" files in the folders directly under
// Resources/ (read when the first sprite is loaded). Each entry of their "sprites" object may give:
//   {"file": "UI/panel.png",        picture path under Resources/, extension included
//    "pivot": [0.5, 0.5],           fraction of the sprite from its bottom left, y up
//    "ppu": 100,                    pixels per world unit, or
//    "scale": 2,                    UI pictures drawn at this multiple: 100 x scale pixels a unit
//    "border": [l, b, r, t]}        9-slice edges in sprite pixels
// Pictures without an entry: pivot in the centre, 100 pixels per unit, no border.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/render/Sprite.h"

namespace engine {

class Resources;

struct SpriteImport {
    Vec2 pivot{0.5F, 0.5F};
    float pixelsPerUnit = 100;
    SpriteBorder border;
};

// Adds the entries of one manifest's text to `out`, by picture path without extension
// ("UI/panel"). Entries that are not usable are skipped; false (with the reason in `error`) when
// the text is not a JSON object.
bool ParseSpriteManifest(std::string_view text, std::map<std::string, SpriteImport>& out,
                         std::string& error);

// Idempotent; the render system calls it when it starts.
void RegisterRenderTypes();
// Safe to call again (later registrations replace earlier ones).
void RegisterPictureLoaders(Resources& resources);

}  // namespace engine
