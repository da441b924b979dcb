#include "engine/render/RenderTypes.h"

#include "engine/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void RegisterRenderTypes() {
    Camera::Describe();
    SpriteRenderer::Describe();
    ShapeRenderer::Describe();
    LineRenderer::Describe();
}

void RegisterPictureLoaders(Resources& resources) {
    static const std::vector<std::string> kExtensions = {".png", ".jpg", ".jpeg"};
    resources.RegisterLoader<Texture>(
        kExtensions, [](const std::filesystem::path& file, std::string_view, std::string& error) {
            return Texture::FromFile(file, &error);
        });
    Resources* res = &resources;
    resources.RegisterLoader<Sprite>(kExtensions, [res](const std::filesystem::path&,
                                                        std::string_view path, std::string& error) {
        std::string why;
        auto p = res->LoadErased(typeid(Texture), path, why, true);
        if (!p) {
            error = why;
            return std::shared_ptr<Sprite>();
        }
        auto sprite = Sprite::Create(std::static_pointer_cast<Texture>(p));
        if (sprite) sprite->SetName(std::string(path));
        return sprite;
    });
}

}  // namespace engine
