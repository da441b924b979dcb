// The target's close-up: a second camera that shows the apple and the person magnified in a
// framed inset, whenever the apple would be drawn too small to read in the main view (far levels,
// narrow windows). It looks through the main camera's lens from the main camera's place and only
// zooms the picture (a view transform), so parallax, backdrop and everything in the world match
// the main view; the physics and the edges of the field are the main view's alone. Updated in the
// late frame, after the main camera has been framed.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/render/Painter.h"
#include "engine/render/Rect.h"

class TargetView : public engine::Behaviour {
  public:
    // Below this drawn width (pixels) in the main view the apple gets the close-up.
    static constexpr float kReadableApple = 24;
    // The apple's drawn width in the close-up, pixels.
    static constexpr float kShownApple = 32;

    engine::Ref<engine::Transform> mainCamera;  // scene values
    engine::Ref<engine::Transform> apple;
    // Optional: a picture whose top the close-up stays above in landscape (the wall behind the
    // target), so it never hides the target in the main view.
    engine::Ref<engine::Transform> keepClear;

    // Where the close-up goes on a window of this size (pixels): top right below the play
    // screen's round buttons in landscape, in the sky above the target in portrait.
    // `clearAbove` (pixels from the top) shortens it in landscape to end above that line, but
    // never below a minimum height.
    static engine::Rect InsetRect(int width, int height, float clearAbove = 1e9F);
    // The apple's drawn width in the main view, pixels (0 without a main camera or apple).
    float mainAppleSize() const;
    // The apple's drawn width in the close-up; 0 while it is hidden.
    float insetAppleSize() const;
    bool shown() const { return shown_; }
    engine::Rect inset() const { return inset_; }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    static void Describe();

  private:
    void Show(bool on);
    void DrawFrame(engine::Painter& painter) const;

    bool shown_ = false;
    engine::Rect inset_;
    int passId_ = 0;
};
