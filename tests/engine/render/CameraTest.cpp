// [Render][Camera] projection through the pointer, physical properties and the main camera.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

// Checks how the camera maps between world and screen, how its lens settings give the field of
// view, and which camera counts as the main one. Each test gets its own fixture and so its own
// world, where MakeCamera adds cameras on new objects. DistanceToRay takes away the part of the
// offset that runs along the ray and measures what is left, which is right only for a direction of
// length 1; the round-trip test therefore checks that length first.
float DistanceToRay(const engine::Ray& r, Vec3 p) {
    Vec3 d = p - r.origin;
    float along = Vec3::Dot(d, r.direction);
    return (d - r.direction * along).Length();
}

class CameraTest : public ::testing::Test {
  protected:
    testsupport::TestWorld world;
    Camera& MakeCamera(const char* name = "MainCamera") {
        auto& go = engine::GameObject::Create(name);
        return go.AddComponent<Camera>();
    }
};

TEST_F(CameraTest, AProjectedPointCastBackThroughItsScreenPointLiesOnTheRay) {
    Camera& cam = MakeCamera();
    cam.transform().SetPosition({1, 2, -10});
    cam.transform().SetEulerAngles({5, -10, 3});
    for (bool physical : {false, true}) {
        cam.SetUsePhysicalProperties(physical);
        cam.SetFocalLength(17);
        for (Vec3 p : {Vec3{0, 0, 0}, Vec3{-3, 1.5F, 4}, Vec3{6, -2, 20}, Vec3{0.5F, 3, -5}}) {
            // x and y are the screen position and z the depth. The ray needs only x and y, while
            // ScreenToWorldPoint needs the depth too to find the one point on that ray.
            Vec3 s = cam.WorldToScreenPoint(p);
            ASSERT_GT(s.z, 0) << "in front of the camera";
            engine::Ray ray = cam.ScreenPointToRay({s.x, s.y});
            EXPECT_NEAR(ray.direction.Length(), 1.0F, 1e-5F);
            EXPECT_LT(DistanceToRay(ray, p), 1e-3F) << p.x << "," << p.y << "," << p.z;
            Vec3 back = cam.ScreenToWorldPoint(s);
            EXPECT_LT(Vec3::Distance(back, p), 1e-3F);
        }
    }
}

TEST_F(CameraTest, ScreenPointsHaveTheOriginAtTheTopLeftWithYDown) {
    Camera& cam = MakeCamera();
    cam.transform().SetPosition({0, 0, -10});
    Vec3 centre = cam.WorldToScreenPoint({0, 0, 0});
    // Straight ahead of the camera, so it lands mid-screen, with depth 0 - (-10) = 10.
    EXPECT_NEAR(centre.x, 640, 1e-3);
    EXPECT_NEAR(centre.y, 360, 1e-3);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    Vec3 upRight = cam.WorldToScreenPoint({1, 1, 0});
    EXPECT_GT(upRight.x, 640);
    EXPECT_LT(upRight.y, 360);
    // The ray through the top left corner points up and to the left.
    engine::Ray r = cam.ScreenPointToRay({0, 0});
    EXPECT_LT(r.direction.x, 0);
    EXPECT_GT(r.direction.y, 0);
    EXPECT_GT(r.direction.z, 0);
    // Rays start on the near plane, not at the camera's own position.
    EXPECT_NEAR(r.origin.z, -10 + cam.nearClipPlane(), 0.05);
}

TEST_F(CameraTest, FocalLengthSetsTheFieldOfViewAsAPhysicalCameraDoes) {
    Camera& cam = MakeCamera();
    cam.SetUsePhysicalProperties(true);
    ASSERT_EQ(cam.gateFit(), engine::GateFit::Horizontal);
    ASSERT_EQ(cam.sensorSize(), (Vec2{36, 24}));

    // Horizontal gate: the sensor's 36 mm width spans the screen's width.
    cam.SetFocalLength(17);
    // Half the width over the focal length is the tangent of half the angle: 2 * atan(18 / 17) is
    // about 93.3 degrees.
    EXPECT_NEAR(cam.horizontalFieldOfView(), 2 * std::atan(18.0 / 17.0) * 180 / M_PI, 1e-3);
    float wide = cam.fieldOfView();
    float ppuWide = cam.PixelsPerUnitAt(10);
    cam.SetFocalLength(34);
    EXPECT_LT(cam.fieldOfView(), wide);
    EXPECT_NEAR(cam.PixelsPerUnitAt(10), 2 * ppuWide, 1e-3)
        << "twice the focal length, twice the size";

    // Vertical gate: the 24 mm height spans the screen's height, whatever its aspect.
    cam.SetGateFit(engine::GateFit::Vertical);
    // The focal length is still 34 here, so the angle is 2 * atan(12 / 34), about 38.9 degrees.
    EXPECT_NEAR(cam.fieldOfView(), 2 * std::atan(12.0 / 34.0) * 180 / M_PI, 1e-3);

    // Setting a field of view on a physical camera chooses the focal length.
    cam.SetFieldOfView(60);
    // The same formula solved for the focal length: 12 / tan(30 degrees) is about 20.8 mm.
    EXPECT_NEAR(cam.focalLength(), 12 / std::tan(M_PI / 6), 1e-3);
    EXPECT_NEAR(cam.fieldOfView(), 60, 1e-3);

    // Without physical properties the focal length plays no part.
    cam.SetUsePhysicalProperties(false);
    cam.SetFocalLength(200);
    EXPECT_NEAR(cam.fieldOfView(), 60, 1e-3);
}

TEST_F(CameraTest, MainIsTheCameraNamedMainCameraElseTheFirstEnabledOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& other = MakeCamera("Other");
    EXPECT_EQ(Camera::main(), &other);
    Camera& named = MakeCamera("MainCamera");
    EXPECT_EQ(Camera::main(), &named);
    // Disabling the component and deactivating its object are tried separately, as either one must
    // rule a camera out.
    named.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &other);
    named.SetEnabled(true);
    named.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &other);
}

}  // namespace
