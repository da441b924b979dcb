/*
 * Start takes ratios from the scene as designed and switches the component off; Frame reuses those
 * ratios once the component is enabled again. LateUpdate calls Frame during a glide, and OnDisable
 * calls it a last time when the glide ends. Where a CameraFit sits on the same object, Start and
 * Frame both hand it the position they computed, and it has the final say on where the camera
 * stands.
 */
#include "game/CameraManager.h"

#include <cmath>

#include "engine/Fields.h"
#include "engine/render/Camera.h"
#include "game/CameraFit.h"

engine::Ref<CameraManager> CameraManager::Instance;

void CameraManager::Awake() {
    Instance = this;
}

void CameraManager::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void CameraManager::Start() {
    if (auto* cam = GetComponent<engine::Camera>()) {
        cam->SetUsePhysicalProperties(true);
        cam->SetFocalLength(kFocalLength);
    }
    engine::Vec3 c = transform().position();
    distanceBowAndTarget = target->position().x - bow->position().x;
    distanceCameraCenterY = c.y - target->position().y;
    distanceCameraCenterZ = std::fabs(c.z - bow->position().z);
    distanceWallY = wallup->position().y - c.y;
    distanceWallX = c.x - wallback->position().x;
    // Camera height and depth per unit of bow-target distance. Designed 16 apart with the camera 8
    // back, fz is 0.5, so at a distance of 20 the camera stands 10 back.
    fy = distanceCameraCenterY / distanceBowAndTarget;
    fz = distanceCameraCenterZ / distanceBowAndTarget;
    distanceBowAndTarget = target->position().x - bow->position().x;
    engine::Vec3 b = bow->position();
    engine::Vec3 t = target->position();
    transform().SetPosition(
        {(t.x + b.x) / 2, t.y + distanceBowAndTarget * fy, b.z - distanceBowAndTarget * fz});
    // Depth over edge offset, so Frame divides by it to get the offset back: depth 8 with the wall
    // 4 above gives 2, and depth 10 then puts the wall 5 above.
    wfy = distanceCameraCenterZ / distanceWallY;
    wfx = distanceCameraCenterZ / distanceWallX;
    measured_ = true;
    if (auto* fit = GetComponent<CameraFit>()) fit->Apply(transform().position());
    SetEnabled(false);
}

void CameraManager::Frame() {
    if (!measured_ || !bow || !target || !wallup || !wallback) return;
    engine::Vec3 b = bow->position();
    engine::Vec3 t = target->position();
    distanceBowAndTarget = t.x - b.x;
    // Built from bow and target alone, not from the camera's present place, so a shift made by
    // CameraFit doesn't add up from frame to frame.
    transform().SetPosition(
        {(t.x + b.x) / 2, t.y + distanceBowAndTarget * fy, b.z - distanceBowAndTarget * fz});
    engine::Vec3 c = transform().position();
    distanceCameraCenterZ = b.z - c.z;
    // Fitted to the window's shape, the edges go to the borders of what the camera shows.
    if (auto* fit = GetComponent<CameraFit>()) {
        fit->Apply(c);
        return;
    }
    engine::Vec3 up = wallup->position();
    wallup->SetPosition({up.x, c.y + distanceCameraCenterZ / wfy, c.z});
    engine::Vec3 back = wallback->position();
    wallback->SetPosition({c.x - distanceCameraCenterZ / wfx, back.y, back.z});
}

void CameraManager::LateUpdate() {
    Frame();
}

void CameraManager::OnEnable() {
    gliding_ = measured_;
}

void CameraManager::OnDisable() {
    if (gliding_) Frame();
    gliding_ = false;
}

void CameraManager::Describe() {
    engine::Describe<CameraManager>("CameraManager")
        .Field("bow", &CameraManager::bow)
        .Field("target", &CameraManager::target)
        .Field("wallup", &CameraManager::wallup)
        .Field("wallback", &CameraManager::wallback);
}
