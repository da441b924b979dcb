// The menu's intro: the logo fades in, the apple (and `app`) drop into place, then the arrow
// shoots across; once it has passed the apple the intro hides itself. Skipped once the play
// screen has been reached with the current game state. While the SDK asks the player about
// consent (a first start) the intro waits, from its beginning, until the answer: played under
// the dialog it would go unseen.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

class Ani : public engine::Behaviour {
  public:
    static constexpr float kArrowSpeed = 1000;  // units per second along the arrow's own x
    static constexpr float kCloseDelay = 0.5F;

    engine::Ref<engine::Image> logo;
    engine::Ref<engine::RectTransform> apple, app, arrow;
    engine::Color logoToColor;
    engine::Vec3 appleToPos;
    float distance = 0;
    bool arrowMove = false;

    void Start() override;
    void Update() override;
    engine::Routine TransColor(engine::Ref<engine::Image> img, engine::Color from, engine::Color to,
                               float t, float waitTime);
    engine::Routine TransPos(engine::Ref<engine::RectTransform> rct, engine::Vec3 from,
                             engine::Vec3 to, float t, float waitTime);
    void ShowMenu();

    static void Describe();

  private:
    void Begin();
    // Back to the designed first picture, to begin again later.
    void Rewind();

    bool started_ = false;
    float startDistance_ = 0;
    engine::Vec3 arrowFrom_;
    bool logoActive_ = false, appleActive_ = false, appActive_ = false;
};
