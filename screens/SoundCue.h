// A short sound of the screens (a button click, the win and lose stings): plays the clip of the
// AudioSource on its object when the object is shown and/or when its Button is clicked. Silent
// while the game's sound switch is off; it does not join the switch's list of sources.
#pragma once

#include "engine/Behaviour.h"

class SoundCue : public engine::Behaviour {
  public:
    bool playOnEnable = false;
    bool playOnClick = false;

    void Awake() override;
    void OnEnable() override;
    void Play();

    static void Describe();
};
