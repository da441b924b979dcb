// Keeps one object of its kind across scene loads: the first one of a run survives, copies that
// later scene loads bring in remove themselves at once (put it first on its object, so that the
// copy's other behaviours are never woken).
#pragma once

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class LoadLevelUnDestroyWLT : public engine::Behaviour {
  public:
    static engine::Ref<engine::GameObject> Instance;

    void Awake() override;
};
