/*
 * Advances a stored copy of the starting angles, so x and z stay as the scene set them.
 */
#include "screens/Rotate.h"

#include "engine/Time.h"
#include "engine/Transform.h"

void Rotate::Start() {
    angle = transform().eulerAngles();
}

void Rotate::Update() {
    angle.y += kDegreesPerSecond * engine::Time::deltaTime();
    transform().SetEulerAngles(angle);
}
