// The transform of UI elements: a rectangle placed in its parent's rectangle by anchors, a pivot,
// an anchored position and a size delta, as game engines lay out UI.
//
// - Anchors are fractions of the parent's rectangle, origin at its lower left, y up.
// - The element's own origin is its pivot (a fraction of its own rectangle, lower left origin).
// - anchoredPosition is the pivot's offset from the anchor reference point (the point between the
//   anchors at the pivot's fractions). It and localPosition are two views of one position:
//   setting either moves the element; changing the anchors, the pivot or the size keeps the
//   anchored position (the element moves), as does a change of the parent's rectangle.
// - Size: parent size x (anchorMax - anchorMin) + sizeDelta, per axis.
// - localScale and the local z (depth) apply as on any transform.
// A parent without a rectangle counts as a zero-size one at its origin. Setters lay out at once;
// changes made through the plain transform (reparenting, local positions) are taken in at once by
// the getters here and by the UI's layout pass each frame.
#pragma once

#include <array>
#include <string>

#include "engine/Transform.h"
#include "engine/render/Rect.h"

namespace engine {

class RectTransform : public Transform {
  public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    // A new active UI element in the world, under `parent` (null: top level).
    static RectTransform& Create(std::string name, Transform* parent = nullptr);

    Vec2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 v);
    Vec2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 v);
    Vec2 pivot() const { return pivot_; }
    void SetPivot(Vec2 v);
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 v);
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);

    // The rectangle in local space: (-pivot x size, size), y up.
    Rect rect() const;
    // Corners in local or world space: bottom left, top left, top right, bottom right.
    std::array<Vec3, 4> GetLocalCorners() const;
    std::array<Vec3, 4> GetWorldCorners() const;
    // Makes the size along `axis` equal `size` with the current anchors (sets sizeDelta).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Brings this element and everything below it in line with their parents' rectangles (the
    // UI's layout pass).
    void LayoutSubtree();

    static void Describe();

  private:
    Vec2 ParentSize() const;
    Rect ParentRect() const;
    Vec2 AnchorReference() const;
    // Takes in a position written through the plain transform.
    void Sync() const;
    // Writes the local position from the anchored position.
    void Apply();
    void SyncDescendants() const;
    void ApplyDescendants();
    template <class F>
    void ChangeRect(F&& change);
    void LayoutAncestors() const;

    Vec2 anchorMin_{0.5F, 0.5F}, anchorMax_{0.5F, 0.5F}, pivot_{0.5F, 0.5F};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 anchoredPosition_{};
    mutable Vec2 written_{};
    mutable bool hasWritten_ = false;
};

}  // namespace engine
