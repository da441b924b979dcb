// The world camera: a perspective camera at its object's transform, looking along the object's
// forward (+z), with optional physical properties (a focal length in millimetres on a sensor,
// default 36 x 24 mm, fitted to the screen horizontally or vertically). Converts between world
// points and screen points (pixels, origin at the top left, y down) over the whole screen.
#pragma once

#include <vector>

#include "engine/ActiveList.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/render/Rect.h"

namespace engine {

// A zoom of the projected picture, applied after the lens: a point the lens puts at screen
// pixel p is drawn at p * scale + offset. Lets a second camera show a magnified part of what the
// lens sees (the same parallax, the same backdrop) without moving the camera.
struct ViewTransform {
    float scale = 1;
    Vec2 offset{0, 0};
    constexpr bool operator==(const ViewTransform&) const = default;
};

// Which sensor dimension fixes the field of view; the other follows the screen's aspect.
enum class GateFit { Vertical = 1, Horizontal = 2 };
enum class CameraClearFlags { SolidColor = 2, Nothing = 4 };

class Camera : public Behaviour {
  public:
    // Vertical field of view in degrees for the current screen; with physical properties it is
    // derived from the focal length, sensor size and gate fit.
    float fieldOfView() const;
    // With physical properties, sets the focal length that gives this vertical field of view.
    void SetFieldOfView(float degrees);
    // Horizontal field of view in degrees for the current screen.
    float horizontalFieldOfView() const;

    bool usePhysicalProperties() const { return usePhysicalProperties_; }
    void SetUsePhysicalProperties(bool on) { usePhysicalProperties_ = on; }
    float focalLength() const { return focalLength_; }  // millimetres
    void SetFocalLength(float mm);
    Vec2 sensorSize() const { return sensorSize_; }  // millimetres
    void SetSensorSize(Vec2 mm);
    GateFit gateFit() const { return gateFit_; }
    void SetGateFit(GateFit fit) { gateFit_ = fit; }

    float nearClipPlane() const { return near_; }  // world units along forward
    void SetNearClipPlane(float d);
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float d);
    Color backgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
    // Cameras draw in increasing depth order; later ones draw over earlier ones.
    float depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }

    // The zoom applied after projection; identity by default. Every conversion below and the
    // world's drawing go through it.
    ViewTransform viewTransform() const { return view_; }
    void SetViewTransform(ViewTransform v);
    // The part of the screen this camera draws into and clears, in pixels; an empty rectangle
    // (the default) is the whole screen.
    Rect viewport() const { return viewport_; }
    void SetViewport(Rect r) { viewport_ = r; }

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Screen pixels (x, y) and the distance in front of the camera along its forward (z); z <= 0
    // means the point is behind the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The world point at screen (x, y) and distance z in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // The ray from the near plane through a screen point.
    Ray ScreenPointToRay(Vec2 screen) const;
    // Drawn screen pixels per world unit for something `distance` in front of the camera.
    float PixelsPerUnitAt(float distance) const;

    // The first enabled camera on an active object named "MainCamera", else the first enabled
    // camera, in hierarchy order; null when there is none.
    static Camera* main();
    // Enabled cameras on active objects, in hierarchy order.
    static std::vector<Camera*> allCameras();
    // The same without a copy: every active and enabled camera, in hierarchy order.
    static ActiveList<Camera>& active();

    static float FocalLengthToFieldOfView(float focalLengthMm, float sensorMm);
    static float FieldOfViewToFocalLength(float degrees, float sensorMm);

    static void Describe();

  private:
    void ActiveAndEnabledChanged(bool now) final;
    float TanHalfVertical() const;

    float fieldOfView_ = 60;
    bool usePhysicalProperties_ = false;
    float focalLength_ = 50;
    Vec2 sensorSize_{36, 24};
    GateFit gateFit_ = GateFit::Horizontal;
    float near_ = 0.3F;
    float far_ = 1000;
    Color background_ = Color::FromBytes(49, 77, 121);
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    float depth_ = 0;
    ViewTransform view_;
    Rect viewport_;
};

}  // namespace engine
