// Describing component types for scene files and cloning:
//
//   engine::Describe<BowAndArrow>("BowAndArrow")
//       .Field("foce", &BowAndArrow::foce)
//       .Field("hand", &BowAndArrow::hand)           // Ref<Transform>: a path in the document
//       .Field("stringPull", &BowAndArrow::stringPull)  // shared_ptr<AudioClip>: a resource path
//       .Method("Kinematic", &RotateArrow::Kinematic);
//
// How a field reads JSON is chosen by its C++ type through FieldTraits<T>; a new field type needs
// only a specialisation. Fields not described are neither read from files nor copied by clones.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/TypeRegistry.h"

namespace engine {

using json = nlohmann::json;

// State of one document being turned into objects: where we are (for error messages) and the
// references to resolve once every object exists.
struct LoadContext {
    std::string file;                // resource path of the document
    std::vector<std::string> where;  // position inside it, outermost first
    int errors = 0;
    int objectDepth = 0;  // objects being built, one inside the other
    // Resolves a path inside the document to an object; set by the loader.
    std::function<GameObject*(std::string_view path)> resolve;

    struct PendingRef {
        std::string path;
        std::string where;
        std::function<void(GameObject*, LoadContext&)> apply;
    };
    std::vector<PendingRef> pending;

    std::string Where() const;
    // Logs "<file>: <where>: <message>" as an error and counts it.
    void Error(std::string_view message);
    // Formats a location in the document, for messages that name another place.
    std::string Location() const { return file + ": " + Where(); }

    struct Scope {
        LoadContext& ctx;
        Scope(LoadContext& c, std::string part) : ctx(c) { ctx.where.push_back(std::move(part)); }
        ~Scope() { ctx.where.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

// Maps objects of a cloned subtree to their copies, so that references inside the copy point
// into the copy.
struct CloneContext {
    std::unordered_map<const Object*, Object*> map;
    Object* Map(const Object* original) const {
        auto it = map.find(original);
        return it == map.end() ? const_cast<Object*>(original) : it->second;
    }
};

// Loads resources for resource-typed fields; implemented by the engine (Resources).
namespace detail {
std::shared_ptr<void> LoadResourceErased(std::type_index type, std::string_view path,
                                         std::string& error);
}

// Numbers of scene documents reach physics, rendering and timers, which misbehave or abort on
// values that are not finite or absurdly large (Box2D asserts on a box of 1e20).
inline constexpr double kMaxSceneNumber = 1e6;
// True when `j` is a number within ±kMaxSceneNumber; otherwise logs why and returns false.
bool CheckSceneNumber(const json& j, LoadContext& ctx);

template <class T, class Enable = void>
struct FieldTraits;

template <class T>
struct PlainCopy {
    static void Copy(const T& src, T& dst, CloneContext&) { dst = src; }
};

template <>
struct FieldTraits<bool> : PlainCopy<bool> {
    static void Load(const json& j, bool& out, LoadContext& ctx) {
        if (j.is_boolean())
            out = j.get<bool>();
        else if (j.is_number_integer())
            out = j.get<int>() != 0;
        else
            ctx.Error("expected true or false");
    }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
    : PlainCopy<T> {
    static void Load(const json& j, T& out, LoadContext& ctx) {
        if (!j.is_number_integer()) {
            ctx.Error("expected an integer");
            return;
        }
        // Checked before converting: a value out of the field's range would wrap.
        bool fits = j.is_number_unsigned() ? std::in_range<T>(j.get<std::uint64_t>())
                                           : std::in_range<T>(j.get<std::int64_t>());
        if (fits)
            out = j.get<T>();
        else
            ctx.Error("the integer " + j.dump() + " is out of range");
    }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCopy<T> {
    static void Load(const json& j, T& out, LoadContext& ctx) {
        if (CheckSceneNumber(j, ctx)) out = j.get<T>();
    }
};

// Enumerations are written as their integer value.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> : PlainCopy<T> {
    static void Load(const json& j, T& out, LoadContext& ctx) {
        if (j.is_number_integer())
            out = static_cast<T>(j.get<std::underlying_type_t<T>>());
        else
            ctx.Error("expected an integer (enumeration value)");
    }
};

template <>
struct FieldTraits<std::string> : PlainCopy<std::string> {
    static void Load(const json& j, std::string& out, LoadContext& ctx) {
        if (j.is_string())
            out = j.get<std::string>();
        else if (j.is_null())
            out.clear();
        else
            ctx.Error("expected a string");
    }
};

bool ReadFloats(const json& j, float* out, size_t min, size_t max, LoadContext& ctx);

template <>
struct FieldTraits<Vec2> : PlainCopy<Vec2> {
    static void Load(const json& j, Vec2& out, LoadContext& ctx) {
        float v[2] = {out.x, out.y};
        if (ReadFloats(j, v, 2, 2, ctx)) out = {v[0], v[1]};
    }
};

template <>
struct FieldTraits<Vec3> : PlainCopy<Vec3> {
    static void Load(const json& j, Vec3& out, LoadContext& ctx) {
        float v[3] = {out.x, out.y, out.z};
        if (ReadFloats(j, v, 2, 3, ctx)) out = {v[0], v[1], v[2]};
    }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> : PlainCopy<Quat> {
    static void Load(const json& j, Quat& out, LoadContext& ctx) {
        float v[3] = {0, 0, 0};
        if (ReadFloats(j, v, 1, 3, ctx)) out = Quat::Euler(v[0], v[1], v[2]);
    }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> : PlainCopy<Color> {
    static void Load(const json& j, Color& out, LoadContext& ctx);
};

// References to scene objects: a path inside the same document ("Archer/Bow"), or null.
template <>
struct FieldTraits<Ref<GameObject>> {
    static void Load(const json& j, Ref<GameObject>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string()) {
            ctx.Error("expected an object path or null");
            return;
        }
        Ref<GameObject>* target = &out;
        ctx.pending.push_back({j.get<std::string>(), ctx.Where(),
                               [target](GameObject* o, LoadContext&) { *target = o; }});
    }
    static void Copy(const Ref<GameObject>& src, Ref<GameObject>& dst, CloneContext& ctx) {
        dst = static_cast<GameObject*>(ctx.Map(src.get()));
    }
};

// References to components: the path of their object; the first component of the type there.
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void Load(const json& j, Ref<T>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string()) {
            ctx.Error("expected an object path or null");
            return;
        }
        Ref<T>* target = &out;
        std::string path = j.get<std::string>();
        ctx.pending.push_back({path, ctx.Where(), [target, path](GameObject* o, LoadContext& c) {
                                   T* comp = o->GetComponent<T>();
                                   if (!comp)
                                       c.Error("object '" + path + "' has no " +
                                               TypeRegistry::Of<T>().name);
                                   *target = comp;
                               }});
    }
    static void Copy(const Ref<T>& src, Ref<T>& dst, CloneContext& ctx) {
        dst = static_cast<T*>(static_cast<Component*>(ctx.Map(src.get())));
    }
};

// Resources (text, templates, sprites, sounds...): a resource path without extension, or null.
template <class T>
struct FieldTraits<std::shared_ptr<T>> {
    static void Load(const json& j, std::shared_ptr<T>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        if (!j.is_string()) {
            ctx.Error("expected a resource path or null");
            return;
        }
        std::string error;
        auto p = detail::LoadResourceErased(typeid(T), j.get<std::string>(), error);
        if (!p) {
            ctx.Error(error);
            return;
        }
        out = std::static_pointer_cast<T>(p);
    }
    static void Copy(const std::shared_ptr<T>& src, std::shared_ptr<T>& dst, CloneContext&) {
        dst = src;
    }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static void Load(const json& j, std::vector<E>& out, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected an array");
            return;
        }
        // Sized once, so that deferred references can keep pointers to the elements.
        out.assign(j.size(), E{});
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
            FieldTraits<E>::Load(j[i], out[i], ctx);
        }
    }
    static void Copy(const std::vector<E>& src, std::vector<E>& dst, CloneContext& ctx) {
        dst.assign(src.size(), E{});
        for (size_t i = 0; i < src.size(); ++i)
            FieldTraits<E>::Copy(src[i], dst[i], ctx);
    }
};

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info), active_(!info.described) {
        info.described = true;
    }

    // A data member, possibly declared in a base class of T.
    template <class M, class B>
    requires std::is_base_of_v<B, T> TypeBuilder& Field(std::string name, M B::*member) {
        if (!active_) return *this;
        info_.fields.push_back({std::move(name),
                                [member](Component& c, const json& j, LoadContext& ctx) {
                                    FieldTraits<M>::Load(j, static_cast<T&>(c).*member, ctx);
                                },
                                [member](const Component& s, Component& d, CloneContext& ctx) {
                                    FieldTraits<M>::Copy(static_cast<const T&>(s).*member,
                                                         static_cast<T&>(d).*member, ctx);
                                }});
        return *this;
    }

    // The same, with `failed` set when the document names a value that cannot be loaded (a
    // picture that does not decode), so that the component can tell it from "none given".
    template <class M, class B, class BF>
    requires std::is_base_of_v<B, T> && std::is_base_of_v<BF, T> TypeBuilder& Field(
        std::string name, M B::*member, bool BF::*failed) {
        if (!active_) return *this;
        info_.fields.push_back(
            {std::move(name),
             [member, failed](Component& c, const json& j, LoadContext& ctx) {
                 int before = ctx.errors;
                 FieldTraits<M>::Load(j, static_cast<T&>(c).*member, ctx);
                 static_cast<T&>(c).*failed = ctx.errors != before;
             },
             [member, failed](const Component& s, Component& d, CloneContext& ctx) {
                 FieldTraits<M>::Copy(static_cast<const T&>(s).*member, static_cast<T&>(d).*member,
                                      ctx);
                 static_cast<T&>(d).*failed = static_cast<const T&>(s).*failed;
             }});
        return *this;
    }

    // A value behind a getter and a setter.
    template <class G, class S, class B1, class B2>
    requires std::is_base_of_v<B1, T> && std::is_base_of_v<B2, T> TypeBuilder& Property(
        std::string name, G (B1::*get)() const, void (B2::*set)(S)) {
        if (!active_) return *this;
        using V = std::decay_t<G>;
        info_.fields.push_back({std::move(name),
                                [get, set](Component& c, const json& j, LoadContext& ctx) {
                                    T& t = static_cast<T&>(c);
                                    V v = (t.*get)();
                                    int before = ctx.errors;
                                    FieldTraits<V>::Load(j, v, ctx);
                                    if (ctx.errors == before) (t.*set)(v);
                                },
                                [get, set](const Component& s, Component& d, CloneContext& ctx) {
                                    V v{};
                                    FieldTraits<V>::Copy((static_cast<const T&>(s).*get)(), v, ctx);
                                    (static_cast<T&>(d).*set)(v);
                                }});
        return *this;
    }

    // A method without arguments that timed calls can name.
    template <class B>
    requires std::is_base_of_v<B, T> TypeBuilder& Method(std::string name, void (B::*fn)()) {
        if (!active_) return *this;
        info_.methods.emplace_back(std::move(name),
                                   [fn](Component& c) { (static_cast<T&>(c).*fn)(); });
        return *this;
    }

    // Takes over the fields and methods described for base class B (describe B first).
    template <class B>
    requires std::is_base_of_v<B, T> TypeBuilder& Inherit() {
        if (!active_) return *this;
        const TypeInfo& base = TypeRegistry::Of<B>();
        info_.fields.insert(info_.fields.end(), base.fields.begin(), base.fields.end());
        info_.methods.insert(info_.methods.end(), base.methods.begin(), base.methods.end());
        return *this;
    }

    TypeInfo& info() { return info_; }

  private:
    TypeInfo& info_;
    bool active_;
};

// Registers T under `name` and returns a builder for its fields. Describing a type a second time
// (a second engine in the same process) changes nothing.
template <class T>
TypeBuilder<T> Describe(std::string name) {
    return TypeBuilder<T>(TypeRegistry::Name<T>(std::move(name)));
}

}  // namespace engine
