// Registration of the render module: component types for scene files (Camera, SpriteRenderer,
// ShapeRenderer, LineRenderer) and resource loaders for pictures: Texture and Sprite from ".png",
// ".jpg" and ".jpeg" files under assets/Resources (a sprite covers the whole picture, pivot in the
// centre, 100 pixels per unit; sprite and texture of one path share the pixels).
#pragma once

namespace engine {

class Resources;

// Idempotent; the render system calls it when it starts.
void RegisterRenderTypes();
// Safe to call again (later registrations replace earlier ones).
void RegisterPictureLoaders(Resources& resources);

}  // namespace engine
