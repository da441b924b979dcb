// Builds objects from scene and template documents (JSON), and deep-copies object trees.
//
// Scene document:     {"objects": [node, ...]}
// Template document:  {"root": node}
// node: {"name": "Bow", "active": true, "position": [x, y, z], "rotation": [ex, ey, ez],
//        "scale": [sx, sy, sz], "rect": {RectTransform fields}, "hidden": false,
//        "template": "Prefabs/Button",            // start from a copy of a template
//        "components": [{"type": "BowAndArrow", "enabled": true, "<field>": value, ...}],
//        "children": [node, ...]}
// Reference fields hold paths: in a scene the first name is a top-level object ("Archer/Bow"); in
// a template paths are relative to its root ("" is the root itself).
//
// Broken parts (unknown types or fields, values of the wrong kind, paths that lead nowhere) are
// logged with the file and the place inside it and skipped; the rest is built.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

struct LoadContext;
struct CloneContext;

class SceneLoader {
  public:
    // The top-level objects of a scene, outside the world. `errors` receives the error count.
    static std::vector<std::unique_ptr<GameObject>> BuildScene(std::string_view text,
                                                               const std::string& file,
                                                               int* errors = nullptr);
    // The root of a template, outside the world; null when the document is unusable.
    static std::unique_ptr<GameObject> BuildTemplate(std::string_view text, const std::string& file,
                                                     int* errors = nullptr);
    // Deep copy of an object tree, outside the world: objects, components and described fields;
    // references into the tree are redirected into the copy.
    static std::unique_ptr<GameObject> Clone(const GameObject& original);

  private:
    using ClonePairs = std::vector<std::pair<const Component*, Component*>>;
    static std::unique_ptr<GameObject> BuildNode(const void* node, LoadContext& ctx);
    static std::unique_ptr<GameObject> CloneNode(const GameObject& src, CloneContext& ctx,
                                                 ClonePairs& pairs);
    static void ResolvePending(LoadContext& ctx);
};

}  // namespace engine
