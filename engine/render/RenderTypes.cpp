/*
 * Connects the render module to scene files and to the resource system. A sprite is loaded in
 * steps: its texture is fetched through the same resources, the import settings are looked up by
 * path, and the sprite is then made over the whole picture. The settings come from the manifests,
 * which are read once, at the first sprite whose texture loads, and kept in a map shared by later
 * loads. Bad manifest values are passed over one by one, so the rest of an entry still counts.
 */
#include "engine/render/RenderTypes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {

constexpr double kMaxManifestNumber = 1e6;

// Import settings by picture path without extension ("UI/panel"), from the manifests.
std::map<std::string, SpriteImport> ReadManifests(const std::filesystem::path& root) {
    std::map<std::string, SpriteImport> out;
    std::error_code ec;
    // With the error code, a root that can't be opened gives an empty loop and so an empty map,
    // and sprites then use the default settings.
    for (const auto& dir : std::filesystem::directory_iterator(root, ec)) {
        std::filesystem::path file = dir.path() / "manifest.json";
        if (!dir.is_directory(ec) || !std::filesystem::exists(file, ec)) continue;
        std::string error;
        std::optional<std::string> text = ReadRegularFile(file, JsonLimits{}.maxBytes, error);
        if (!text || !ParseSpriteManifest(*text, out, error))
            Log::Error("Sprites: " + file.string() + " is not a JSON object (" + error +
                       "); ignored");
    }
    return out;
}

}  // namespace

bool ParseSpriteManifest(std::string_view text, std::map<std::string, SpriteImport>& out,
                         std::string& error) {
    // Ours is 24 KB, 4 deep, some 2,000 values.
    constexpr JsonLimits kLimits{
        .maxBytes = size_t{16} * 1024 * 1024, .maxDepth = 16, .maxElements = 1'000'000};
    std::optional<nlohmann::json> read = ParseJson(text, "", error, kLimits);
    if (!read || !read->is_object()) {
        // When parsing itself failed, ParseJson's reason stays in `error`; valid JSON of another
        // kind, such as an array, gets its reason here.
        if (read) error = "not a JSON object";
        return false;
    }
    const nlohmann::json& doc = *read;
    auto sprites = doc.find("sprites");
    // A manifest without sprites counts as read: it adds nothing and is no error.
    if (sprites == doc.end() || !sprites->is_object()) return true;
    for (const auto& item : sprites->items()) {
        const nlohmann::json& e = item.value();
        if (!e.is_object() || !e.contains("file") || !e["file"].is_string()) continue;
        std::string path = e["file"].get<std::string>();
        // "UI/panel.png" becomes "UI/panel", the form in which sprites are requested. Without a
        // dot, rfind gives npos and the path stays whole.
        path = path.substr(0, path.rfind('.'));
        SpriteImport s;
        // Numbers reach the renderer: only finite ones of a sane size are taken.
        auto number = [](const nlohmann::json& j, float& out) {
            if (!j.is_number()) return false;
            double d = j.get<double>();
            if (!std::isfinite(d) || std::fabs(d) > kMaxManifestNumber) return false;
            out = static_cast<float>(d);
            return true;
        };
        // All or nothing: `dst` is written only after all `n` numbers pass, so a border with one
        // bad edge keeps its default. `n` may be 4 at most, the size of the buffer.
        auto nums = [&e, &number](const char* key, size_t n, float* dst) {
            auto it = e.find(key);
            if (it == e.end() || !it->is_array() || it->size() != n) return false;
            float v[4];
            for (size_t i = 0; i < n; ++i)
                if (!number((*it)[i], v[i])) return false;
            std::copy(v, v + n, dst);
            return true;
        };
        float v[4];
        float f = 0;
        if (nums("pivot", 2, v)) s.pivot = {v[0], v[1]};
        if (nums("border", 4, v)) s.border = {v[0], v[1], v[2], v[3]};
        // A usable "ppu" wins over "scale". A missing, zero or negative one falls through, so
        // "ppu": 0 with "scale": 2 gives 200 pixels per unit; if neither is usable the default of
        // 100 stays.
        if (auto p = e.find("ppu"); p != e.end() && number(*p, f) && f > 0)
            s.pixelsPerUnit = f;
        else if (auto sc = e.find("scale"); sc != e.end() && number(*sc, f) && f > 0)
            s.pixelsPerUnit = 100 * f;
        // A later entry for the same path replaces the earlier one as a whole, also across
        // manifests, since they fill one map.
        out[path] = s;
    }
    return true;
}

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
            return Texture::FromAsset(file, &error);
        });
    Resources* res = &resources;
    // Held by shared pointer so that copies of the loader share one map. The optional tells "not
    // read yet" from "read and empty"; manifests edited after that are not noticed by this loader.
    auto imports = std::make_shared<std::optional<std::map<std::string, SpriteImport>>>();
    resources.RegisterLoader<Sprite>(kExtensions, [res, imports](const std::filesystem::path&,
                                                                 std::string_view path,
                                                                 std::string& error) {
        std::string why;
        auto p = res->LoadErased(typeid(Texture), path, why, true);
        if (!p) {
            error = why;
            return std::shared_ptr<Sprite>();
        }
        if (!*imports) *imports = ReadManifests(res->root());
        SpriteImport settings;
        if (auto it = (*imports)->find(std::string(path)); it != (*imports)->end())
            settings = it->second;
        // The cast is unchecked and holds because the load above asked for typeid(Texture).
        auto texture = std::static_pointer_cast<Texture>(p);
        Rect all(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
        auto sprite = Sprite::Create(texture, all, settings.pivot, settings.pixelsPerUnit);
        if (!sprite) {
            error = "sprite '" + std::string(path) + "' could not be made";
            return sprite;
        }
        sprite->SetBorder(settings.border);
        sprite->SetName(std::string(path));
        return sprite;
    });
}

}  // namespace engine
