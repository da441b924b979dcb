/*
 * Builds GameObject trees from parsed JSON and makes deep copies of such trees. BuildScene and
 * BuildTemplate take the same path: Parse, the recursive BuildNode, ResolvePending, then
 * RefreshActive. References can name objects that don't exist yet while nodes are being built, so
 * they wait in the LoadContext, which also carries the error count and the place that messages
 * name. Clone has two passes for a like reason: CloneNode makes the objects and components, and
 * only then are fields copied. The two halves meet in BuildNode, which clones a template's root
 * when a node names one.
 */
#include "engine/SceneLoader.h"

#include <cmath>
#include <set>

#include "engine/Behaviour.h"
#include "engine/Fields.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Strings.h"
#include "engine/Template.h"

namespace engine {

namespace {

// Scenes, templates and layouts. Ours are at most 50 KB, 20 deep and a few thousand values; an
// object nests two levels a child ("children", then the node).
constexpr JsonLimits kDocumentLimits{
    .maxBytes = size_t{16} * 1024 * 1024, .maxDepth = 128, .maxElements = 1'000'000};

bool Parse(std::string_view text, LoadContext& ctx, json& out) {
    std::string error;
    auto doc = ParseJson(text, "", error, kDocumentLimits);
    if (!doc) {
        ctx.Error("not valid JSON: " + error);
        return false;
    }
    out = std::move(*doc);
    return true;
}

// Labels a list entry for error messages: the third child, named Bow, gives "children[2] 'Bow'".
// It runs before BuildNode has checked the node, so anything but an object with a string name must
// be accepted and gives just "children[2]".
std::string Indexed(const char* what, size_t i, const json& node) {
    std::string s = std::string(what) + "[" + std::to_string(i) + "]";
    if (node.is_object()) {
        auto it = node.find("name");
        if (it != node.end() && it->is_string()) s += " '" + it->get<std::string>() + "'";
    }
    return s;
}

// Loads each key of `obj` into the field of the same name. `reserved` holds the keys the caller
// handles itself, which would otherwise be reported as unknown. An unknown key is counted as an
// error and the loop goes on with the other fields.
void LoadFields(Component& c, const json& obj, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved) {
    const TypeInfo& type = c.type();
    for (const auto& [key, value] : obj.items()) {
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        LoadContext::Scope s(ctx, key);
        const FieldInfo* f = type.FindField(key);
        if (!f) {
            ctx.Error(type.name + " has no field '" + key + "'");
            continue;
        }
        f->load(c, value, ctx);
    }
}

}  // namespace

std::string LoadContext::Where() const {
    std::string out;
    for (const auto& w : where)
        out += (out.empty() ? "" : "/") + w;
    return out.empty() ? "(top)" : out;
}

void LoadContext::Error(std::string_view message) {
    ++errors;
    Log::Error(file + ": " + Where() + ": " + std::string(message));
}

bool CheckSceneNumber(const json& j, LoadContext& ctx) {
    if (!j.is_number()) {
        ctx.Error("expected a number");
        return false;
    }
    double v = j.get<double>();
    if (std::isfinite(v) && std::fabs(v) <= kMaxSceneNumber) return true;
    ctx.Error("the number " + j.dump() + " is out of range (at most " +
              std::to_string(static_cast<long>(kMaxSceneNumber)) + " either way)");
    return false;
}

// Needs room for `max` floats in `out`. When the array is shorter, the elements past its end keep
// what the caller put there.
bool ReadFloats(const json& j, float* out, size_t min, size_t max, LoadContext& ctx) {
    if (!j.is_array() || j.size() < min || j.size() > max) {
        ctx.Error("expected an array of " + std::to_string(min) +
                  (min == max ? "" : " to " + std::to_string(max)) + " numbers");
        return false;
    }
    // Every element is checked before the second loop writes the first one, so a bad last number
    // can't leave `out` half changed.
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.Error("expected a number at [" + std::to_string(i) + "]");
            return false;
        }
        LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
        if (!CheckSceneNumber(j[i], ctx)) return false;
    }
    for (size_t i = 0; i < j.size(); ++i)
        out[i] = j[i].get<float>();
    return true;
}

void FieldTraits<Color>::Load(const json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() == 7 || s.size() == 9) {
            int v[4] = {0, 0, 0, 255};
            bool ok = s[0] == '#';
            // Walks the digit pairs after the '#': for "#ff8000", i = 0, 2, 4 gives 255, 128, 0,
            // stored at i / 2, and v[3] keeps its 255 (opaque). The first bad digit ends the loop
            // with `out` untouched.
            for (size_t i = 0; ok && i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]);
                int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                ok = hi >= 0 && lo >= 0;
                if (ok) v[i / 2] = hi * 16 + lo;
            }
            if (ok) {
                out = Color::FromBytes(v[0], v[1], v[2], v[3]);
                return;
            }
        }
        ctx.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        return;
    }
    // With only three numbers the alpha is the 1 set here, not the alpha `out` had before.
    float v[4] = {out.r, out.g, out.b, 1};
    if (ReadFloats(j, v, 3, 4, ctx)) out = {v[0], v[1], v[2], v[3]};
}

// Builds one node and, by recursion, its children. nodePtr must point to a json value, as the cast
// is unchecked. Null comes back only for a node that isn't an object or lies too deep; other
// errors are counted and the rest of the node is still built. ResolvePending and RefreshActive are
// left to the caller.
std::unique_ptr<GameObject> SceneLoader::BuildNode(const void* nodePtr, LoadContext& ctx) {
    const json& node = *static_cast<const json*>(nodePtr);
    if (!node.is_object()) {
        ctx.Error("expected an object node");
        return nullptr;
    }
    // Objects are built, copied and destroyed recursively: a bound keeps the stack safe.
    constexpr int kMaxObjectDepth = 48;
    // Tested before the increment below: a node entered at depth 47 is built, while its children,
    // entered at 48, are refused.
    if (ctx.objectDepth >= kMaxObjectDepth) {
        ctx.Error("objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                  " levels; the deeper ones are left out");
        return nullptr;
    }
    // Counts this level for as long as the call lasts. The destructor runs on every way out, so
    // each sibling is measured from the same depth.
    struct Deeper {
        int& depth;
        explicit Deeper(int& d) : depth(d) { ++depth; }
        ~Deeper() { --depth; }
    } deeper(ctx.objectDepth);
    static const std::set<std::string, std::less<>> kKeys = {
        "name",  "active", "hidden",     "position", "rotation",
        "scale", "rect",   "components", "children", "template"};
    for (const auto& [key, value] : node.items())
        if (!kKeys.count(key)) ctx.Error("unknown key '" + key + "'");

    // `named` tells a given name from this default, which must not replace the name a template
    // copy brings along.
    std::string name = "GameObject";
    bool named = false;
    if (auto it = node.find("name"); it != node.end()) {
        if (it->is_string()) {
            name = it->get<std::string>();
            named = true;
        } else {
            ctx.Error("\"name\" must be a string");
        }
    }

    std::unique_ptr<GameObject> go;
    // The template's tree is cloned, so the changes made below touch this node's copy and not the
    // loaded template. If that fails, `go` stays null and a plain object is made further down, so
    // the node's components and children still have an owner.
    if (auto it = node.find("template"); it != node.end()) {
        LoadContext::Scope s(ctx, "template");
        if (!it->is_string()) {
            ctx.Error("expected a template resource path");
        } else {
            std::string error;
            auto t = std::static_pointer_cast<Template>(
                detail::LoadResourceErased(typeid(Template), it->get<std::string>(), error));
            if (t)
                go = Clone(t->root());
            else
                ctx.Error(error);
        }
        if (go && named) go->SetName(name);
    }
    if (!go) {
        std::unique_ptr<Transform> transform;
        // The kind of transform must be settled now, because CreatePrototype takes it along with
        // the name; without "rect" it gets null. The isTransform test is what makes the unchecked
        // downcast valid.
        if (node.contains("rect")) {
            const TypeInfo* rect = TypeRegistry::Find("RectTransform");
            if (rect && rect->create && rect->isTransform)
                transform.reset(static_cast<Transform*>(rect->create().release()));
            else
                ctx.Error("\"rect\" needs the RectTransform type, which is not registered");
        }
        go = GameObject::CreatePrototype(name, std::move(transform));
    }

    Transform& t = go->transform();
    if (auto it = node.find("rect"); it != node.end()) {
        LoadContext::Scope s(ctx, "rect");
        if (!it->is_object())
            ctx.Error("expected an object of RectTransform fields");
        else if (t.type().name == "RectTransform")
            LoadFields(t, *it, ctx, {});
    }
    // Position, rotation and scale are touched only if the node has the key, so a template copy
    // otherwise keeps its own. Each Load is handed the present value to start from.
    if (auto it = node.find("position"); it != node.end()) {
        LoadContext::Scope s(ctx, "position");
        Vec3 p = t.localPosition_;
        FieldTraits<Vec3>::Load(*it, p, ctx);
        t.localPosition_ = p;
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        LoadContext::Scope s(ctx, "rotation");
        Quat q = t.localRotation_;
        FieldTraits<Quat>::Load(*it, q, ctx);
        t.localRotation_ = q;
    }
    if (auto it = node.find("scale"); it != node.end()) {
        LoadContext::Scope s(ctx, "scale");
        Vec3 sc = t.localScale_;
        FieldTraits<Vec3>::Load(*it, sc, ctx);
        t.localScale_ = sc;
    }
    if (auto it = node.find("active"); it != node.end()) {
        LoadContext::Scope s(ctx, "active");
        bool a = true;
        FieldTraits<bool>::Load(*it, a, ctx);
        go->activeSelf_ = a;
    }
    if (auto it = node.find("hidden"); it != node.end()) {
        LoadContext::Scope s(ctx, "hidden");
        bool h = false;
        FieldTraits<bool>::Load(*it, h, ctx);
        go->hidden_ = h;
    }

    if (auto it = node.find("components"); it != node.end()) {
        if (!it->is_array()) {
            LoadContext::Scope s(ctx, "components");
            ctx.Error("expected an array");
        } else {
            // Entries are added to whatever components a template copy already has. A bad entry is
            // skipped with an error and the later ones are still tried.
            for (size_t i = 0; i < it->size(); ++i) {
                const json& cj = (*it)[i];
                std::string part = "components[" + std::to_string(i) + "]";
                if (cj.is_object() && cj.contains("type") && cj["type"].is_string())
                    part += " " + cj["type"].get<std::string>();
                LoadContext::Scope s(ctx, part);
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    ctx.Error("a component needs \"type\": a registered type name");
                    continue;
                }
                std::string typeName = cj["type"].get<std::string>();
                const TypeInfo* info = TypeRegistry::Find(typeName);
                if (!info || !info->create) {
                    ctx.Error("unknown component type '" + typeName + "'");
                    continue;
                }
                if (info->isTransform) {
                    ctx.Error("the transform is not a component to list; use \"rect\"");
                    continue;
                }
                Component& c = go->AttachComponent(info->create(), *info);
                if (auto en = cj.find("enabled"); en != cj.end()) {
                    LoadContext::Scope es(ctx, "enabled");
                    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
                        bool e = true;
                        FieldTraits<bool>::Load(*en, e, ctx);
                        b->enabled_ = e;
                    } else {
                        ctx.Error(typeName + " has no enabled flag");
                    }
                }
                LoadFields(c, cj, ctx, {"type", "enabled"});
            }
        }
    }

    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            LoadContext::Scope s(ctx, "children");
            ctx.Error("expected an array");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                LoadContext::Scope s(ctx, Indexed("children", i, (*it)[i]));
                if (auto child = BuildNode(&(*it)[i], ctx)) go->AdoptChild(std::move(child), -1);
            }
        }
    }
    return go;
}

// Settles the references collected in ctx.pending once the objects they name exist, even those
// further down the document. ctx.resolve must be set by then; without it each entry is reported as
// leading nowhere.
void SceneLoader::ResolvePending(LoadContext& ctx) {
    // Moved out first, so that `apply`, which is handed ctx, can't alter the list being walked.
    auto pending = std::move(ctx.pending);
    ctx.pending.clear();
    auto saved = ctx.where;
    for (auto& p : pending) {
        // An error should name the place where the reference was written, so that place stands in
        // for the current scopes until the loop is done.
        ctx.where = {p.where};
        GameObject* o = ctx.resolve ? ctx.resolve(p.path) : nullptr;
        if (!o) {
            ctx.Error("no object at path '" + p.path + "'");
            continue;
        }
        p.apply(o, ctx);
    }
    ctx.where = saved;
}

// An unusable document gives an empty vector. A root that BuildNode refuses is left out, so
// positions in the result can differ from those in "objects".
std::vector<std::unique_ptr<GameObject>> SceneLoader::BuildScene(std::string_view text,
                                                                 const std::string& file,
                                                                 int* errors) {
    LoadContext ctx;
    ctx.file = file;
    std::vector<std::unique_ptr<GameObject>> roots;
    json doc;
    if (Parse(text, ctx, doc)) {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            ctx.Error("a scene is an object with an \"objects\" array");
        } else {
            const json& objects = doc["objects"];
            for (size_t i = 0; i < objects.size(); ++i) {
                LoadContext::Scope s(ctx, Indexed("objects", i, objects[i]));
                if (auto root = BuildNode(&objects[i], ctx)) roots.push_back(std::move(root));
            }
            // "Archer/Bow" splits into "Archer", compared with the root names, and "Bow", searched
            // below that root. Plain "Archer" leaves an empty rest, for which Find returns the
            // root's own transform. Roots may share a name: if the rest isn't found under one, the
            // next match is tried.
            ctx.resolve = [&roots](std::string_view path) -> GameObject* {
                size_t slash = path.find('/');
                std::string_view first = path.substr(0, slash);
                std::string_view rest =
                    slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
                for (auto& r : roots) {
                    if (r->name() != first) continue;
                    if (Transform* t = r->transform().Find(rest)) return &t->gameObject();
                }
                return nullptr;
            };
            ResolvePending(ctx);
        }
    }
    for (auto& r : roots)
        r->RefreshActive(true);
    if (errors) *errors = ctx.errors;
    return roots;
}

std::unique_ptr<GameObject> SceneLoader::BuildTemplate(std::string_view text,
                                                       const std::string& file, int* errors) {
    LoadContext ctx;
    ctx.file = file;
    std::unique_ptr<GameObject> root;
    json doc;
    if (Parse(text, ctx, doc)) {
        if (!doc.is_object() || !doc.contains("root")) {
            ctx.Error("a template is an object with a \"root\" node");
        } else {
            LoadContext::Scope s(ctx, "root");
            root = BuildNode(&doc["root"], ctx);
        }
        if (root) {
            GameObject* r = root.get();
            ctx.resolve = [r](std::string_view path) -> GameObject* {
                Transform* t = r->transform().Find(path);
                return t ? &t->gameObject() : nullptr;
            };
            ResolvePending(ctx);
            root->RefreshActive(true);
        }
    }
    if (errors) *errors = ctx.errors;
    return root;
}

// First pass of Clone: makes the object, its components and its children, but leaves their
// described fields alone. ctx.map links each source to its copy, and `pairs` lists the components
// whose fields the second pass fills in.
std::unique_ptr<GameObject> SceneLoader::CloneNode(const GameObject& src, CloneContext& ctx,
                                                   ClonePairs& pairs) {
    const Transform& st = src.transform();
    std::unique_ptr<Transform> transform;
    if (st.type().create && st.type().isTransform)
        transform.reset(static_cast<Transform*>(st.type().create().release()));
    auto go = GameObject::CreatePrototype(src.name(), std::move(transform));
    go->activeSelf_ = src.activeSelf_;
    go->hidden_ = src.hidden_;
    Transform& dt = go->transform();
    dt.localPosition_ = st.localPosition_;
    dt.localRotation_ = st.localRotation_;
    dt.localScale_ = st.localScale_;
    ctx.map[&src] = go.get();
    ctx.map[&st] = &dt;
    pairs.emplace_back(&st, &dt);

    const auto& comps = src.components();
    // Starts at 1 because slot 0 is the transform, which was created and paired above.
    for (size_t i = 1; i < comps.size(); ++i) {
        const Component& c = *comps[i];
        const TypeInfo& info = c.type();
        if (!info.create) {
            Log::Error("Instantiate: " + info.name + " on '" + src.name() +
                       "' can't be copied (no default constructor); left out");
            continue;
        }
        Component& copy = go->AttachComponent(info.create(), info);
        if (auto* sb = dynamic_cast<const Behaviour*>(&c))
            static_cast<Behaviour&>(copy).enabled_ = sb->enabled_;
        ctx.map[&c] = &copy;
        pairs.emplace_back(&c, &copy);
    }
    for (const auto& child : src.children_)
        go->AdoptChild(CloneNode(*child, ctx, pairs), -1);
    return go;
}

// A field without a copy function is skipped and keeps the value its component was created with.
// RefreshActive comes last, when the copies have their fields.
std::unique_ptr<GameObject> SceneLoader::Clone(const GameObject& original) {
    CloneContext ctx;
    ClonePairs pairs;
    auto root = CloneNode(original, ctx, pairs);
    // Fields last, once every copy exists, so that references can be redirected into the copy.
    for (auto& [src, dst] : pairs)
        for (const auto& f : src->type().fields)
            if (f.copy) f.copy(*src, *dst, ctx);
    root->RefreshActive(true);
    return root;
}

}  // namespace engine
