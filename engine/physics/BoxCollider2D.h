// A rectangle collider centred on the collider's offset.
#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
  public:
    // Width and height in local units.
    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);

    void AppendShapes(std::vector<Collider2DShape>& out) const override;

  private:
    Vec2 size_{1, 1};
};

}  // namespace engine
