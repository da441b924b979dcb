// Camera framing: measures the designed scene once (camera height and depth per unit of bow-target
// distance, edge offsets per unit of camera depth) and, while enabled (during the archer's glide),
// re-places the camera midway between bow and target, raised and pulled back in proportion to
// their distance, dragging the top and back edge triggers along.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Transform.h"

class CameraManager : public engine::Behaviour {
  public:
    static engine::Ref<CameraManager> Instance;
    static constexpr float kFocalLength = 17;  // millimetres

    engine::Ref<engine::Transform> bow, target, wallup, wallback;  // scene values
    float distanceBowAndTarget = 0;
    float distanceCameraCenterY = 0;
    float distanceCameraCenterZ = 0;
    float distanceWallY = 0;
    float distanceWallX = 0;
    float fy = 0, fz = 0;
    float wfy = 0, wfx = 0;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;
    // The glide that enabled the framing has ended: frame once more at the final place, so the
    // camera never stops a frame behind the archer.
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe();

  private:
    void Frame();
    bool measured_ = false;
    bool gliding_ = false;  // enabled by a glide after the first frame's measuring
};
