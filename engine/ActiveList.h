// Components of one kind that are active and enabled, for the systems that go through them every
// frame (renderers, cameras, canvases, graphics): a component joins when it becomes active and
// enabled and leaves when it stops or is destroyed, so no frame walks the world to find them.
// `ordered()` gives them in hierarchy order, sorted again only after a change. Main thread only.
//
//   static ActiveList<Renderer> list;                     // in the base class's .cpp
//   void Renderer::ActiveAndEnabledChanged(bool now) { now ? list.Add(this) : list.Remove(this); }
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

template <class T>
class ActiveList {
  public:
    void Add(T* c) {
        items_.push_back(c);
        ++changes_;
    }
    void Remove(T* c) {
        auto it = std::find(items_.begin(), items_.end(), c);
        if (it == items_.end()) return;
        items_.erase(it);
        ++changes_;
    }
    // The members in hierarchy order (depth first, children and components in order). Valid
    // until the next Add, Remove or hierarchy change.
    const std::vector<T*>& ordered() {
        const uint64_t hierarchy = GameObject::hierarchyVersion();
        if (sortedAt_ != changes_ || hierarchySeen_ != hierarchy) {
            std::sort(items_.begin(), items_.end(), [](const T* a, const T* b) {
                return GameObject::HierarchyRank(*a) < GameObject::HierarchyRank(*b);
            });
            sortedAt_ = changes_;
            hierarchySeen_ = GameObject::hierarchyVersion();
        }
        return items_;
    }
    // Changes whenever the members or their order may have changed.
    uint64_t version() const { return changes_ + GameObject::hierarchyVersion(); }
    size_t size() const { return items_.size(); }

  private:
    std::vector<T*> items_;
    uint64_t changes_ = 1;
    uint64_t sortedAt_ = 0;
    uint64_t hierarchySeen_ = 0;
};

}  // namespace engine
