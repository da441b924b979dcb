// A picture that always faces the camera and spins in the view plane at `_RotSpeed` degrees per
// second. Without a camera set it looks for the camera object named "MainCamera".
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/render/Camera.h"

class BBFull : public engine::Behaviour {
  public:
    // The names the scene files use. NOLINTBEGIN(bugprone-reserved-identifier)
    engine::Ref<engine::Camera> _Camera;
    float _Rot = 0;       // degrees
    float _RotSpeed = 0;  // degrees per second
    // NOLINTEND(bugprone-reserved-identifier)

    void Start() override;
    void Update() override;

    static void Describe();
};
