// A 3D box collider for ray casts (Physics::Raycast): a box of `size` around `center`, both in the
// object's local space, so it turns and scales with the transform. It takes no part in the 2D
// simulation.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

class BoxCollider : public Behaviour {
  public:
    BoxCollider() = default;
    ~BoxCollider() override;

    // Local units.
    Vec3 center() const { return center_; }
    void SetCenter(Vec3 center) { center_ = center; }
    Vec3 size() const { return size_; }
    void SetSize(Vec3 size) { size_ = size; }

    void OnEnable() override;
    void OnDisable() override;

    // Boxes that are enabled on active objects, in the order they became so (main thread).
    static const std::vector<BoxCollider*>& enabledColliders();

  private:
    Vec3 center_;
    Vec3 size_{1, 1, 1};
};

}  // namespace engine
