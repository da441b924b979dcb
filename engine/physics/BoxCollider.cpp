/*
 * Keeps the list of enabled boxes that ray casts walk. A box is in it at most once, and the
 * destructor erases it too, so no dangling pointer stays.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<BoxCollider*>& Enabled() {
    static std::vector<BoxCollider*> list;
    return list;
}
}  // namespace

BoxCollider::~BoxCollider() {
    std::erase(Enabled(), this);
}

void BoxCollider::OnEnable() {
    auto& list = Enabled();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void BoxCollider::OnDisable() {
    std::erase(Enabled(), this);
}

const std::vector<BoxCollider*>& BoxCollider::enabledColliders() {
    return Enabled();
}

}  // namespace engine
