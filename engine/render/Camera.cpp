/*
 * Converts between world and screen points for a perspective camera and keeps the list of active
 * cameras. Every projection goes through TanHalfVertical, which reduces the plain field of view or
 * the focal length, sensor and gate fit to one tangent for the current screen. Points are then
 * scaled by half the screen height over that tangent, and the view transform is applied last; the
 * inverse conversions undo it first. Screen size is read from the running engine on each call, so
 * results follow a resize.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Fields.h"

namespace engine {

float Camera::FocalLengthToFieldOfView(float focalLengthMm, float sensorMm) {
    // No lens angle exists here, so the widest angle that SetFieldOfView accepts is returned.
    if (focalLengthMm <= 0) return 179;
    return 2.0F * std::atan(sensorMm / (2.0F * focalLengthMm)) * kRad2Deg;
}

float Camera::FieldOfViewToFocalLength(float degrees, float sensorMm) {
    degrees = std::clamp(degrees, 1e-3F, 179.0F);
    return sensorMm / (2.0F * std::tan(degrees * kDeg2Rad / 2.0F));
}

int Camera::pixelWidth() const {
    Engine* e = Engine::currentOrNull();
    // Without an engine both dimensions are 1, which gives an aspect of 1.
    return e ? e->app().screenWidth() : 1;
}

int Camera::pixelHeight() const {
    Engine* e = Engine::currentOrNull();
    return e ? e->app().screenHeight() : 1;
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight()));
}

// Horizontal fit divides by the aspect to get the vertical tangent: 36 mm at focal length 50 gives
// 0.36, and on a 16:9 screen 0.2025, about 22.9 degrees in full.
float Camera::TanHalfVertical() const {
    if (!usePhysicalProperties_) return std::tan(fieldOfView_ * kDeg2Rad / 2.0F);
    const float f = std::max(focalLength_, 1e-3F);
    if (gateFit_ == GateFit::Vertical) return sensorSize_.y / (2.0F * f);
    return sensorSize_.x / (2.0F * f) / aspect();
}

float Camera::fieldOfView() const {
    return 2.0F * std::atan(TanHalfVertical()) * kRad2Deg;
}

float Camera::horizontalFieldOfView() const {
    return 2.0F * std::atan(TanHalfVertical() * aspect()) * kRad2Deg;
}

void Camera::SetFieldOfView(float degrees) {
    degrees = std::clamp(degrees, 1e-3F, 179.0F);
    if (!usePhysicalProperties_) {
        fieldOfView_ = degrees;
        return;
    }
    // Inverts TanHalfVertical for the current aspect; with horizontal fit, a later change of
    // aspect alters the vertical angle again.
    float tanHalf = std::tan(degrees * kDeg2Rad / 2.0F);
    if (gateFit_ == GateFit::Vertical)
        focalLength_ = sensorSize_.y / (2.0F * tanHalf);
    else
        focalLength_ = sensorSize_.x / (2.0F * tanHalf * aspect());
}

void Camera::SetFocalLength(float mm) {
    focalLength_ = std::max(mm, 1e-3F);
}

void Camera::SetSensorSize(Vec2 mm) {
    sensorSize_ = {std::max(mm.x, 1e-3F), std::max(mm.y, 1e-3F)};
}

void Camera::SetNearClipPlane(float d) {
    near_ = std::max(d, 1e-4F);
}

void Camera::SetFarClipPlane(float d) {
    far_ = std::max(d, near_ + 1e-3F);
}

void Camera::SetViewTransform(ViewTransform v) {
    // The inverse conversions divide by the scale, so one bad value resets the whole transform to
    // identity, offset included.
    if (!std::isfinite(v.scale) || v.scale <= 0 || !std::isfinite(v.offset.x) ||
        !std::isfinite(v.offset.y))
        v = {};
    view_ = v;
}

float Camera::PixelsPerUnitAt(float distance) const {
    if (distance <= 0) return 0;
    return static_cast<float>(pixelHeight()) / 2.0F / TanHalfVertical() / distance * view_.scale;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Transform& t = transform();
    Vec3 v = t.rotation().Inverse() * (world - t.position());
    const float k = static_cast<float>(pixelHeight()) / 2.0F / TanHalfVertical();
    // Keeps the division finite at the camera's plane while preserving the sign; the returned z is
    // still the unmodified depth.
    const float z = std::fabs(v.z) < 1e-6F ? (v.z < 0 ? -1e-6F : 1e-6F) : v.z;
    return {(static_cast<float>(pixelWidth()) / 2.0F + v.x / z * k) * view_.scale + view_.offset.x,
            (static_cast<float>(pixelHeight()) / 2.0F - v.y / z * k) * view_.scale + view_.offset.y,
            v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    screen.x = (screen.x - view_.offset.x) / view_.scale;
    screen.y = (screen.y - view_.offset.y) / view_.scale;
    const float k = static_cast<float>(pixelHeight()) / 2.0F / TanHalfVertical();
    // Offsets grow with depth, so z = 0 yields the camera's position for every pixel.
    Vec3 v{(screen.x - static_cast<float>(pixelWidth()) / 2.0F) / k * screen.z,
           (static_cast<float>(pixelHeight()) / 2.0F - screen.y) / k * screen.z, screen.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * v;
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    screen = {(screen.x - view_.offset.x) / view_.scale, (screen.y - view_.offset.y) / view_.scale};
    const float k = static_cast<float>(pixelHeight()) / 2.0F / TanHalfVertical();
    Vec3 v{(screen.x - static_cast<float>(pixelWidth()) / 2.0F) / k,
           (static_cast<float>(pixelHeight()) / 2.0F - screen.y) / k, 1.0F};
    const Transform& t = transform();
    Quat r = t.rotation();
    Ray ray;
    // v has a depth of 1, so scaling it before normalizing puts the origin exactly on the near
    // plane, even off-centre.
    ray.origin = t.position() + r * (v * near_);
    ray.direction = (r * v).Normalized();
    return ray;
}

ActiveList<Camera>& Camera::active() {
    static ActiveList<Camera> list;
    return list;
}

void Camera::ActiveAndEnabledChanged(bool now) {
    now ? active().Add(this) : active().Remove(this);
}

std::vector<Camera*> Camera::allCameras() {
    return active().ordered();
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : active().ordered()) {
        if (c->gameObject().name() == "MainCamera") return c;
        // Remembered as the fallback while the search for the name goes on.
        if (!first) first = c;
    }
    return first;
}

void Camera::Describe() {
    // Binds the members themselves rather than the setters; the view transform and viewport are
    // not described.
    engine::Describe<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView_)
        .Field("usePhysicalProperties", &Camera::usePhysicalProperties_)
        .Field("focalLength", &Camera::focalLength_)
        .Field("sensorSize", &Camera::sensorSize_)
        .Field("gateFit", &Camera::gateFit_)
        .Field("nearClipPlane", &Camera::near_)
        .Field("farClipPlane", &Camera::far_)
        .Field("backgroundColor", &Camera::background_)
        .Field("clearFlags", &Camera::clearFlags_)
        .Field("depth", &Camera::depth_);
}

}  // namespace engine
