// [Physics][Raycast] the 3D ray cast against box colliders.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Ray;
using engine::RaycastHit;
using engine::Vec3;

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

BoxCollider& MakeBox(const char* name, Vec3 at, Vec3 size) {
    auto& go = GameObject::Create(name);
    go.transform().SetPosition(at);
    auto& box = go.AddComponent<BoxCollider>();
    box.SetSize(size);
    return box;
}

TEST(RaycastTest, TheNearestBoxWithinTheDistanceIsHit) {
    testsupport::TestWorld world;
    BoxCollider& near = MakeBox("near", {0, 0, 5}, {1, 1, 1});
    BoxCollider& back = MakeBox("back", {0, 0, 10}, {40, 40, 1});
    // Turned and scaled: local z from 0 to 1, scaled by 3 and turned onto +x, spans x 6 to 9.
    BoxCollider& turned = MakeBox("turned", {6, 0, 5}, {1, 1, 1});
    turned.transform().SetLocalScale({1, 1, 3});
    turned.transform().SetEulerAngles({0, 90, 0});
    turned.SetCenter({0, 0, 0.5F});

    RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({{0, 0, -10}, {0, 0, 1}}, hit, 1000));
    EXPECT_EQ(hit.collider.get(), &near);
    ExpectNear(hit.point, {0, 0, 4.5F});
    EXPECT_NEAR(hit.distance, 14.5F, 1e-4);
    ExpectNear(hit.normal, {0, 0, -1});

    // Past the small box: the back wall, unless it is out of reach.
    Ray aside{{3, 2, -10}, Vec3{0, 0, 1}};
    ASSERT_TRUE(engine::Physics::Raycast(aside, hit, 1000));
    EXPECT_EQ(hit.collider.get(), &back);
    ExpectNear(hit.point, {3, 2, 9.5F});
    EXPECT_FALSE(engine::Physics::Raycast(aside, hit, 19));

    // From the side into the turned box.
    ASSERT_TRUE(engine::Physics::Raycast({{0, 0.2F, 5}, Vec3{1, 0, 0}}, hit, 1000));
    EXPECT_EQ(hit.collider.get(), &turned);
    ExpectNear(hit.point, {6, 0.2F, 5});
    EXPECT_NEAR(hit.distance, 6, 1e-4);
    ExpectNear(hit.normal, {-1, 0, 0});

    // A disabled box, or one around the origin, is not hit.
    near.SetEnabled(false);
    ASSERT_TRUE(engine::Physics::Raycast({{0, 0, -10}, {0, 0, 1}}, hit, 1000));
    EXPECT_EQ(hit.collider.get(), &back);
    near.SetEnabled(true);
    ASSERT_TRUE(engine::Physics::Raycast({{0, 0, 10}, {0, 0, -1}}, hit, 1000));
    EXPECT_EQ(hit.collider.get(), &near);
    ExpectNear(hit.point, {0, 0, 5.5F});
    EXPECT_FALSE(engine::Physics::Raycast({{0, 0, 10}, {0, 0, 1}}, hit, 1000));
    engine::Destroy(&near.gameObject());
    world->Step(0.02);
    EXPECT_FALSE(engine::Physics::Raycast({{0, 0, 10}, {0, 0, -1}}, hit, 1000));
}

}  // namespace
