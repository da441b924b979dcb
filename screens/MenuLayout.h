// Lays the menu out for the window's shape, so that nothing on it overlaps: in landscape the row
// of round buttons stays centred, unless the hero (the archer in the world behind the menu)
// reaches into it, when it moves to his right; in portrait the buttons form a grid of two rows
// above the hero's head, with the play button above them. Runs on the first late frame and
// whenever the window's size changes.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/render/Rect.h"

class MenuLayout : public engine::Behaviour {
  public:
    // Distance between the centres of neighbouring round buttons, canvas units: room for the
    // widest caption ("SOUND OFF") between two buttons.
    static constexpr float kSpacing = 116;
    static constexpr int kPortraitColumns = 4;
    static constexpr float kPortraitRowGap = 116;
    static constexpr float kRowY = 178;      // the landscape row's height above the bottom
    static constexpr float kPlayY = -40;     // the play button's landscape place from the centre
    static constexpr float kClearance = 20;  // kept between the hero and the buttons

    engine::Ref<engine::Transform> row;   // the round buttons' parent (scene values)
    engine::Ref<engine::Transform> play;  // the play button
    engine::Ref<engine::Transform> hero;  // the archer in the world

    // The hero's pictures on the screen, pixels (y down); empty without a camera or hero.
    engine::Rect HeroScreenRect() const;
    // The screen rectangle (pixels, y down) of the sprites at and below `root`, through the main
    // camera; empty when none is drawn.
    static engine::Rect ScreenBoundsOf(const engine::Transform& root);
    void Layout();
    void LateUpdate() override;

    static void Describe();

  private:
    int width_ = 0, height_ = 0;
};
