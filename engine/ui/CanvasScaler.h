// How a canvas scales with the screen: a constant factor, or from a reference resolution with a
// weight between matching the width (0) and the height (1), averaged in log space as game engines
// do, so that a layout designed at the reference keeps its proportions.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class CanvasScaler : public Behaviour {
  public:
    ScaleMode uiScaleMode() const { return mode_; }
    void SetUiScaleMode(ScaleMode m) { mode_ = m; }
    Vec2 referenceResolution() const { return reference_; }  // reference pixels
    void SetReferenceResolution(Vec2 r) { reference_ = r; }
    float matchWidthOrHeight() const { return match_; }  // 0 width ... 1 height
    void SetMatchWidthOrHeight(float m) { match_ = m; }
    float scaleFactor() const { return scaleFactor_; }  // constant pixel size
    void SetScaleFactor(float f) { scaleFactor_ = f; }

    // Screen pixels per canvas unit on a screen of this size.
    float ComputeScale(int screenWidth, int screenHeight) const;

    static void Describe();

  private:
    ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
    Vec2 reference_{800, 600};
    float match_ = 0;
    float scaleFactor_ = 1;
};

}  // namespace engine
