/*
 * Faces its object to the camera each frame, then rolls it about its own z axis by the angle
 * gathered in `_Rot`.
 */
#include "screens/BBFull.h"

#include "engine/Fields.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void BBFull::Start() {
    // There is no break, so the last camera with that name is kept.
    if (!_Camera)
        for (engine::Camera* cam : engine::Camera::allCameras())
            if (cam->gameObject().name() == "MainCamera") _Camera = cam;
    if (!_Camera) return;
    transform().LookAt(_Camera->transform().position());
    transform().Rotate({0, _Rot, 0}, engine::Space::Self);
}

void BBFull::Update() {
    if (!_Camera) return;
    _Rot += engine::Time::deltaTime() * _RotSpeed;
    // LookAt sets the orientation afresh, so the whole accumulated angle is applied after it
    // rather than this frame's share.
    transform().LookAt(_Camera->transform().position());
    transform().Rotate({0, 0, _Rot}, engine::Space::Self);
}

void BBFull::Describe() {
    engine::Describe<BBFull>("BBFull")
        .Field("_Camera", &BBFull::_Camera)
        .Field("_Rot", &BBFull::_Rot)
        .Field("_RotSpeed", &BBFull::_RotSpeed);
}
