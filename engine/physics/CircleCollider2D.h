// A circle collider centred on the collider's offset. Under a non-uniform scale the radius follows
// the larger of the x and y scales.
#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
  public:
    // Local units.
    float radius() const { return radius_; }
    void SetRadius(float radius);

    void AppendShapes(std::vector<Collider2DShape>& out) const override;

  private:
    float radius_ = 0.5F;
};

}  // namespace engine
