// Fits the designed view to the window's shape. The scenes are designed for 16:9; a wider window
// keeps the designed height and shows more to the sides, a narrower one (4:3, portrait) keeps the
// designed width and shows more sky, with the ground kept at the same share of the window's
// height. The backdrop under the camera follows: the sky is scaled to cover the window and the
// other layers stay on the horizon. When edge triggers are given they are put just outside the
// view's borders in the play plane (z = 0), so a shot that leaves the view ends at once.
//
// Narrower windows frame the field tighter: when the two ends of the field are given (`left`,
// the archer, and `right`, the wall behind the target), the view narrows from the design's width
// at 16:9 to those ends (with a small margin) in portrait, centred on them, so that there the
// field fills the window's width and the characters are as large as the width allows.
//
// Whoever places the camera (CameraManager) hands the designed position to Apply(); otherwise the
// camera's position on its first frame is taken as the designed one. The fit is applied again
// whenever the window's size changes.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"

class CameraFit : public engine::Behaviour {
  public:
    static constexpr float kDesignAspect = 16.0F / 9.0F;
    // How far outside the view an edge trigger begins: an arrow's length and a step more, so the
    // arrow is out of sight when it is taken away.
    static constexpr float kEdgeMargin = 2.5F;

    engine::Ref<engine::Transform> ground;  // stands on the ground line (scene value)
    engine::Ref<engine::Transform> wallup, wallback, wallfront;  // optional edge triggers
    engine::Ref<engine::Transform> backdrop;     // optional: layers drawn far behind the scene
    engine::Ref<engine::Transform> left, right;  // optional: the ends of the field (portrait)
    // World units kept beyond the ends of the field in portrait: the archer's back and bow, the
    // wall's far side.
    static constexpr float kPortraitLeft = 1.6F;
    static constexpr float kPortraitRight = 1.0F;

    // Places the camera for `designed`, its position in the 16:9 design, at this window's shape.
    void Apply(engine::Vec3 designed);
    // Half extents of the view at the play plane, in world units (after the last Apply).
    engine::Vec2 halfView() const { return halfView_; }

    void LateUpdate() override;

    static void Describe();

  private:
    struct Layer {
        engine::Ref<engine::Transform> t;
        engine::Vec3 position, scale;
        engine::Vec2 size;  // of its picture at scale 1, world units; zero when it has none
    };
    void Measure();

    bool measured_ = false;
    bool applied_ = false;
    bool shareKnown_ = false;
    engine::Vec3 designed_;
    int width_ = 0, height_ = 0;
    float designTanH_ = 0;   // tangent of the half horizontal angle of the 16:9 design
    float groundShare_ = 0;  // share of the designed view's height below the ground line
    engine::Vec2 sensor_;    // designed sensor size
    std::vector<Layer> layers_;
    engine::Vec2 halfView_;
};
