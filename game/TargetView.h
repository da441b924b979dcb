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
    static constexpr float kReadableApple = 20;
    // The apple's drawn width in the close-up, pixels.
    static constexpr float kShownApple = 30;

    engine::Ref<engine::Transform> mainCamera;  // scene values
    engine::Ref<engine::Transform> apple;

    // Where the close-up goes on a window of this size (pixels): top right below the play
    // screen's round buttons in landscape, in the sky above the target in portrait.
    static engine::Rect InsetRect(int width, int height);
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
