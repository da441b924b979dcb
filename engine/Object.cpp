/*
 * Hands each object an id made of a slot index and a generation, and turns ids back into pointers.
 * Constructor, destructor and Resolve share one table, which reuses freed slots, last freed first.
 * A separate helper shortens type names.
 */
#include "engine/Object.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <cxxabi.h>

namespace engine {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so a zero id is always absent
    std::vector<uint32_t> free;
    size_t live = 0;
};

SlotTable& Table() {
    // Built on first use, so objects created during static initialization find it ready.
    static SlotTable table;
    return table;
}

}  // namespace

Object::Object() {
    SlotTable& t = Table();
    uint32_t index = 0;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = this;
    id_ = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    SlotTable& t = Table();
    Slot& s = t.slots[id_.index];
    s.object = nullptr;
    // With slot 3 at generation 1, the old id {3, 1} stays absent even after the slot is reused as
    // {3, 2}.
    ++s.generation;
    t.free.push_back(id_.index);
    --t.live;
}

Object* Object::Resolve(ObjectId id) {
    const SlotTable& t = Table();
    if (id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

size_t Object::LiveCount() {
    return Table().live;
}

std::string DemangledName(const char* mangledName) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), std::free);
    // Template names stay whole: cutting "a::Box<b::Item>" at the last "::" would leave "Item>".
    std::string out = status == 0 && name ? name.get() : mangledName;
    // Namespaces make log lines long without helping: keep the class name.
    if (auto pos = out.rfind("::"); pos != std::string::npos && out.find('<') == std::string::npos)
        out = out.substr(pos + 2);
    return out;
}

}  // namespace engine
