// [Game][CameraManager][BowAndArrow] the view keeps its proportions as the target moves away, and
// a full draw reaches the target at every level up to 40.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "game/BowAndArrow.h"
#include "game/CameraManager.h"
#include "game/GameMgr.h"
#include "game/bot/ArcherBot.h"
#include "tests/game/GameTestWorld.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using gametest::GameTestWorld;

TEST(CameraFraming, ProportionsHoldAfterEveryGlideAndTheCameraStopsWithTheArcher) {
    GameTestWorld w;
    w.LoadScene(1);
    engine::Transform& cam = w.Get("MainCamera").transform();
    engine::Transform& up = w.Get("WALLUP").transform();
    engine::Transform& back = w.Get("WALLBACK").transform();
    EXPECT_TRUE(engine::Camera::main()->usePhysicalProperties());
    EXPECT_FLOAT_EQ(engine::Camera::main()->focalLength(), 17);
    // The designed scene: the first framing keeps height and depth and centres x.
    EXPECT_NEAR(cam.position().x, -8, 1e-4);
    EXPECT_NEAR(cam.position().y, 2.2F, 1e-4);
    EXPECT_NEAR(cam.position().z, -10, 1e-4);
    const float upX = up.position().x;
    const Vec3 designedUp = up.position() - cam.position();
    const float designedBack = cam.position().x - back.position().x;
    EXPECT_FALSE(CameraManager::Instance->enabled());

    GameMgr& mgr = *GameMgr::Instance();
    for (int level = 1; level <= 3; ++level) {
        mgr.NextLevel();
        w.Advance(0.25);
        EXPECT_TRUE(CameraManager::Instance->enabled()) << "re-frames during the glide";
        w.Advance(0.4);
        EXPECT_FALSE(CameraManager::Instance->enabled());
    }
    const Vec3 bow = w.Get("Archer").transform().position();
    const Vec3 target = w.Get("People").transform().position();
    const float d = target.x - bow.x;
    ASSERT_NEAR(d, GameMgr::DistanceOf(3), 1e-4);
    Vec3 c = cam.position();
    EXPECT_NEAR(c.x, (bow.x + target.x) / 2, 1e-4);
    EXPECT_NEAR((c.y - target.y) / d, (2.2F + 2.5F) / 16, 1e-5);
    EXPECT_NEAR((bow.z - c.z) / d, 10.0F / 16, 1e-5);
    const float grow = (bow.z - c.z) / 10;
    EXPECT_FLOAT_EQ(up.position().x, upX) << "the top edge keeps its horizontal place";
    EXPECT_NEAR(up.position().y - c.y, designedUp.y * grow, 1e-3);
    EXPECT_NEAR(up.position().z, c.z, 1e-4);
    EXPECT_NEAR(c.x - back.position().x, designedBack * grow, 1e-3);
    w.Frames(5);
    EXPECT_EQ(cam.position(), c) << "still once the glide is over";
    EXPECT_TRUE(w.Get("People/Torso/Head/apple").activeSelf());
}

TEST(Reach, AFullDrawReachesTheAppleAtEveryLevelUpToForty) {
    GameTestWorld w;
    w.LoadScene(1);
    BowAndArrow& bow = *BowAndArrow::Instance;
    auto* rb = bow.arrow->GetComponent<engine::Rigidbody2D>();
    const float speed = bow.foce / rb->mass();
    const Vec2 g = engine::Physics2D::current()->gravity() * rb->gravityScale();
    const float dt = engine::Time::fixedDeltaTime();
    // Where the arrow leaves relative to the archer's feet (the hand at full draw, then the
    // arrow's offset along the aim).
    const Vec3 hand = bow.hand->position() - w.Get("Archer").transform().position();
    const Vec3 apple = w.Get("People/Torso/Head/apple").transform().position();
    for (int level = 0; level <= 40; ++level) {
        float archerX = -GameMgr::DistanceOf(level);
        Vec2 from{archerX + hand.x + bow.arrowStartX, -2.5F + hand.y};
        auto angle = ArcherBot::SolveAngle(from, apple.xy(), speed, g, dt);
        ASSERT_TRUE(angle.has_value()) << "level " << level + 1 << " is out of reach";
        EXPECT_LT(*angle, 45) << "the flat arc is there at level " << level + 1;
    }

    // And a real shot through the pointer at the farthest of them.
    GameMgr::Instance()->currentLevel = 39;
    GameMgr::Instance()->NextLevel();
    w.Advance(0.7);
    ArcherBot::Config config;
    config.levels = 41;
    config.maxShots = 2;
    ArcherBot bot(config);
    for (int frame = 0; frame < 60 * 20 && !bot.done(); ++frame) {
        bot.Tick();
        w.Frames(1);
    }
    EXPECT_TRUE(bot.done());
    auto report = bot.Report();
    ASSERT_EQ(report["levels"].size(), 1u);
    EXPECT_EQ(report["levels"][0]["level"], 41);
    ASSERT_FALSE(report["levels"][0]["shots"].empty()) << report.dump();
    EXPECT_EQ(report["levels"][0]["shots"].back(), "win") << report.dump();
}

}  // namespace
