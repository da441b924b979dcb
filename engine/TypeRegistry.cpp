/*
 * Keeps one record per component type for the life of the process, reachable by C++ type and, once
 * named, by string. The header's Of gets a blank record from Entry and fills it in; Name then sets
 * the name and calls Index. Find therefore sees only types that went through Name.
 */
#include "engine/TypeRegistry.h"

#include <map>
#include <unordered_map>

#include "engine/Log.h"

namespace engine {

namespace {
struct Registry {
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::map<std::string, TypeInfo*, std::less<>> byName;
};
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const std::function<void(Component&)>* TypeInfo::FindMethod(std::string_view method) const {
    for (const auto& [n, fn] : methods)
        if (n == method) return &fn;
    return nullptr;
}

// Of keeps the returned address in a static, so an entry must never be erased or replaced. A new
// one has an empty name, which tells Of to fill it in.
TypeInfo& TypeRegistry::Entry(std::type_index type) {
    auto& slot = Reg().byType[type];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        slot->type = type;
    }
    return *slot;
}

void TypeRegistry::Index(TypeInfo& info) {
    auto& byName = Reg().byName;
    // info.name already holds the new name, so an old key can only be found by its pointer.
    for (auto it = byName.begin(); it != byName.end();) {
        if (it->second == &info)
            it = byName.erase(it);
        else
            ++it;
    }
    info.indexed = true;
    // emplace leaves a name that is taken with its first owner.
    auto [it, inserted] = byName.emplace(info.name, &info);
    if (!inserted && it->second != &info)
        Log::Error("TypeRegistry: the name '" + info.name + "' is used by two component types");
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& byName = Reg().byName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::ForType(std::type_index type) {
    auto& byType = Reg().byType;
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second.get();
}

namespace detail {
std::string DefaultTypeName(const std::type_info& t) {
    return DemangledName(t);
}
}  // namespace detail

}  // namespace engine
