// [Game][CameraManager][BowAndArrow] the view keeps its proportions as the target moves away, and
// a full draw reaches the target at every level up to 40.
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/BowAndArrow.h"
#include "game/CameraFit.h"
#include "game/CameraManager.h"
#include "game/GameMgr.h"
#include "game/RotateArrow.h"
#include "screens/GamePlay.h"
#include "tests/game/GameTestWorld.h"
#include "tools/bot/ArcherBot.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using gametest::GameTestWorld;

// The framing scales with the distance d between archer and target. At d = 16 the camera is 10
// units back and 4.7 above the target's feet (2.2 + 2.5), so at d = 32 it would have to be 20 back
// and 9.4 above. The test compares these ratios after three glides.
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
    // Kept from the first framing, because the top edge may follow the camera in depth but must
    // not move sideways.
    const float upX = up.position().x;
    // The camera manager is switched on just for the length of a glide, so a scene at rest must
    // find it off.
    EXPECT_FALSE(CameraManager::Instance->enabled());

    GameMgr& mgr = *GameMgr::Instance();
    for (int level = 1; level <= 3; ++level) {
        mgr.NextLevel();
        // Lands inside the glide, while the further 0.4 s below goes past its end.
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
    // The target's feet are at y -2.5 in the designed scene, hence the sum of 2.2 and 2.5 over the
    // first distance of 16.
    EXPECT_NEAR((c.y - target.y) / d, (2.2F + 2.5F) / 16, 1e-5);
    EXPECT_NEAR((bow.z - c.z) / d, 10.0F / 16, 1e-5);
    EXPECT_FLOAT_EQ(up.position().x, upX) << "the top edge keeps its horizontal place";
    EXPECT_NEAR(up.position().z, c.z, 1e-4);
    EXPECT_LT(back.position().x, bow.x);
    // The positions are compared exactly, so a camera that went on creeping by the smallest step
    // would fail here.
    w.Frames(5);
    EXPECT_EQ(cam.position(), c) << "still once the glide is over";
    EXPECT_TRUE(w.Get("People/Torso/Head/apple").activeSelf());
}

// The world rectangle the camera shows in the play plane (z = 0): left, bottom, right, top.
struct View {
    float left, bottom, right, top;
    static View Of(const engine::Camera& cam) {
        // The camera stands at negative z and looks towards the plane at z 0, so z -10 gives a
        // depth of 10. The points are unprojected at that depth, since the visible area grows with
        // it.
        float depth = -cam.transform().position().z;
        // Screen y runs downwards, so the pixel row at the full height is the bottom of the view
        // and row 0 is the top.
        Vec3 a = cam.ScreenToWorldPoint({0, static_cast<float>(cam.pixelHeight()), depth});
        Vec3 b = cam.ScreenToWorldPoint({static_cast<float>(cam.pixelWidth()), 0, depth});
        return {a.x, a.y, b.x, b.y};
    }
    // A point exactly on a border counts as outside.
    bool Holds(Vec2 p) const { return p.x > left && p.x < right && p.y > bottom && p.y < top; }
};

struct Shape {
    const char* name;
    int width, height;
};
// The resize test picks shapes by their index here, so a new row belongs at the end. The last one
// is the named window at a fifth of its size, with the same proportions.
const Shape kShapes[] = {{"4:3", 320, 240},  {"16:9", 320, 180}, {"20:9", 400, 180},
                         {"21:9", 420, 180}, {"9:16", 180, 320}, {"1280x500", 256, 100}};

TEST(CameraFraming, AtEveryShapeAndLevelTheFieldIsInViewTheArtFillsItAndTheEdgesSitAtItsBorders) {
    for (const Shape& shape : kShapes)
        for (int level : {0, 9, 29}) {
            SCOPED_TRACE(std::string(shape.name) + " level " + std::to_string(level + 1));
            GameTestWorld w;
            // Set before the scene loads, so the first framing already works with this shape.
            w.engine().app().SetScreenSize(shape.width, shape.height);
            w.LoadScene(1);
            GameMgr& mgr = *GameMgr::Instance();
            // NextLevel adds one, so level 9 is reached by starting from 8. Levels count from 0
            // here and are shown to the player from 1, as the trace above does.
            if (level > 0) {
                mgr.currentLevel = level - 1;
                mgr.NextLevel();
            }
            // Long enough for the glide to finish, so everything below is measured at rest.
            w.Advance(0.7);
            const engine::Camera& cam = *engine::Camera::main();
            const View view = View::Of(cam);
            const Vec3 archer = w.Get("Archer").transform().position();
            const Vec3 apple = w.Get("People/Torso/Head/apple").transform().position();
            // The points are taken relative to the archer, because he moves away from the target
            // as the level rises, whereas the wall below keeps fixed coordinates.
            EXPECT_TRUE(view.Holds({archer.x - 0.6F, archer.y + 4.2F})) << "the archer's head";
            EXPECT_TRUE(view.Holds({archer.x - 0.6F, archer.y - 0.3F})) << "ground at his feet";
            EXPECT_TRUE(view.Holds({apple.x, apple.y + 0.3F})) << "the apple";
            EXPECT_TRUE(view.Holds({1.25F, 4.5F})) << "the top of the wall";
            EXPECT_TRUE(view.Holds({1.25F, -2.8F})) << "ground below the wall";
            if (shape.width == 320 && shape.height == 180 && level == 0) {
                EXPECT_NEAR(cam.transform().position().y, 2.2F, 1e-4) << "the design holds";
            }

            // Edges just outside each border, so a shot that leaves is taken away at once.
            const float margin = CameraFit::kEdgeMargin;
            // An edge is one unit thick and placed by its centre, so half a unit leads to its
            // inner face. With the view's top at 8 that face has to be at 8 plus the margin. The
            // back edge adds the half instead, since its inner face looks right.
            EXPECT_NEAR(w.Get("WALLUP").transform().position().y - 0.5F, view.top + margin, 1e-2);
            EXPECT_NEAR(w.Get("WALLBACK").transform().position().x + 0.5F, view.left - margin,
                        1e-2);
            EXPECT_NEAR(w.Get("WALLFRONT").transform().position().x - 0.5F, view.right + margin,
                        1e-2);

            // The sky covers the whole window; the hills reach both sides and meet the ground.
            auto layer = [&](const char* name) {
                const engine::Transform& t =
                    w.Get(std::string("MainCamera/Backdrop/") + name).transform();
                auto* r = t.gameObject().GetComponent<engine::SpriteRenderer>();
                Vec2 size = r->sprite()->size(), pivot = r->sprite()->pivot();
                // The real depth of the layer is kept in the projection, as a layer further away
                // looks smaller and has to be larger to cover the window.
                Vec3 p = t.position(), s = t.lossyScale();
                // The layer's rectangle as the screen sees it.
                Vec3 lo = cam.WorldToScreenPoint(
                    {p.x - pivot.x * size.x * s.x, p.y - pivot.y * size.y * s.y, p.z});
                // The pivot splits the size: at 0.5 half of it lies on each side, at 0 all of it
                // lies to the right or above. Since screen y runs downwards, hi.y is the top and
                // has the smaller value.
                Vec3 hi = cam.WorldToScreenPoint(
                    {p.x + (1 - pivot.x) * size.x * s.x, p.y + (1 - pivot.y) * size.y * s.y, p.z});
                return std::array<float, 4>{lo.x, hi.y, hi.x, lo.y};  // left, top, right, bottom
            };
            const float screenW = static_cast<float>(shape.width),
                        screenH = static_cast<float>(shape.height);
            auto sky = layer("Sky");
            EXPECT_LE(sky[0], 0);
            EXPECT_LE(sky[1], 0);
            EXPECT_GE(sky[2], screenW);
            EXPECT_GE(sky[3], screenH);
            EXPECT_LE(layer("HillsLeft")[0], 0);
            EXPECT_GE(layer("HillsRight")[2], screenW);
            // The height of the archer's feet, projected to the screen. A larger y is lower there,
            // so the hills' bottom must be at or below this line and their top above it.
            const float groundLine = cam.WorldToScreenPoint({archer.x, -2.5F, 0}).y;
            EXPECT_GE(layer("Hills")[3], groundLine) << "no gap under the hills";
            EXPECT_LT(layer("Hills")[1], groundLine) << "the hills show above the ground";
        }
}

TEST(CameraFraming, AWindowResizedToAnotherShapeIsFittedAgainAtOnce) {
    GameTestWorld w;
    w.LoadScene(1);
    w.Frames(1);
    const engine::Camera& cam = *engine::Camera::main();
    const float designedY = cam.transform().position().y;
    // From a tall window to a very wide one and then back to 16:9, so the last step shows that
    // nothing is left over from the earlier fits.
    for (const Shape& shape : {kShapes[4], kShapes[3], kShapes[1]}) {
        SCOPED_TRACE(shape.name);
        w.engine().app().SetScreenSize(shape.width, shape.height);
        // A single frame has to be enough for the new fit.
        w.Frames(1);
        const View view = View::Of(cam);
        EXPECT_TRUE(view.Holds({-16.6F, 1.7F})) << "the archer";
        EXPECT_TRUE(view.Holds({1.25F, 4.5F})) << "the top of the wall";
        EXPECT_TRUE(view.Holds({0, -2.8F})) << "the ground";
        EXPECT_NEAR(w.Get("WALLUP").transform().position().y - 0.5F,
                    view.top + CameraFit::kEdgeMargin, 1e-2);
    }
    EXPECT_NEAR(cam.transform().position().y, designedY, 1e-4) << "back at 16:9, as designed";
}

TEST(CameraFraming, AShotThatLeavesTheViewIsAMissWithinAFewTenthsOfASecond) {
    struct Case {
        const char* where;
        Vec2 from, velocity;
    };
    // The first arrow rises steeply out of the top, the second flies almost level out to the
    // right. Gravity stays on here, unlike in the straight flights of the contact tests.
    const Case cases[] = {{"over the top", {-12, 1}, {12, 27}},
                          {"past the wall", {-3, 6}, {30, 2}}};
    for (const Shape& shape : kShapes)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(shape.name) + ", " + c.where);
            GameTestWorld w;
            w.engine().app().SetScreenSize(shape.width, shape.height);
            w.LoadScene(1);
            w.Frames(2);
            const engine::Camera& cam = *engine::Camera::main();
            const View view = View::Of(cam);
            engine::Ref<engine::GameObject> arrow(BowAndArrow::Instance->arrow.get());
            arrow->transform().SetParent(nullptr, true);
            arrow->transform().SetPosition({c.from.x, c.from.y, 0});
            auto* rb = arrow->GetComponent<engine::Rigidbody2D>();
            arrow->GetComponent<RotateArrow>()->SetEnabled(true);
            rb->SetIsKinematic(false);
            rb->SetVelocity(c.velocity);
            // Frame numbers, with -1 for an event that has not happened yet.
            int left = -1, gone = -1;
            Vec2 lastTip{};
            for (int frame = 0; frame < 60 * 6 && gone < 0; ++frame) {
                w.Frames(1);
                // Checked before the position is read, because the arrow may have been destroyed
                // in the frame just run.
                if (!arrow) {
                    gone = frame;
                    break;
                }
                lastTip = arrow->transform().position().xy();
                // Keeps the first frame outside the view and ignores later ones. An arrow removed
                // in the very frame in which it leaves would never set this, and the check below
                // would fail.
                if (left < 0 && !view.Holds(lastTip)) left = frame;
            }
            ASSERT_GE(left, 0) << "the arrow began to leave the view before it was taken away";
            ASSERT_GE(gone, 0) << "the arrow was taken away";
            // Frames run at 60 a second, so 18 of them are 0.3 s.
            EXPECT_LE(gone - left, 18) << "within 0.3 s of leaving";
            w.Advance(0.3);
            EXPECT_TRUE(GameMgr::Instance()
                            ->gamePlay.As<GamePlay>()
                            ->image("imgOver")
                            .gameObject()
                            .activeSelf());
        }
}

TEST(Reach, AFullDrawReachesTheAppleAtEveryLevelUpToForty) {
    GameTestWorld w;
    w.LoadScene(1);
    BowAndArrow& bow = *BowAndArrow::Instance;
    auto* rb = bow.arrow->GetComponent<engine::Rigidbody2D>();
    // The bow gives an impulse, so dividing by the mass gives the speed of a full draw.
    const float speed = bow.foce / rb->mass();
    const Vec2 g = engine::Physics2D::current()->gravity() * rb->gravityScale();
    // The solver gets the physics step as well, so that its path can match one that is moved in
    // steps.
    const float dt = engine::Time::fixedDeltaTime();
    // Where the arrow leaves relative to the archer's feet (the hand at full draw, then the
    // arrow's offset along the aim).
    const Vec3 hand = bow.hand->position() - w.Get("Archer").transform().position();
    const Vec3 apple = w.Get("People/Torso/Head/apple").transform().position();
    for (int level = 0; level <= 40; ++level) {
        // The target stays near x 0 and the archer backs away from it, so his place is the
        // negative distance. This works out the reach of 41 levels without playing them.
        float archerX = -GameMgr::DistanceOf(level);
        Vec2 from{archerX + hand.x + bow.arrowStartX, -2.5F + hand.y};
        auto angle = ArcherBot::SolveAngle(from, apple.xy(), speed, g, dt);
        ASSERT_TRUE(angle.has_value()) << "level " << level + 1 << " is out of reach";
        // A point within reach can be hit by a flat and by a steep arc. An angle under 45 degrees
        // means the flat one was found.
        EXPECT_LT(*angle, 45) << "the flat arc is there at level " << level + 1;
    }

    // And a real shot through the pointer at the farthest of them.
    GameMgr::Instance()->currentLevel = 39;
    // Goes from 39 to 40, which is level 41 as the player and the bot's report count it.
    GameMgr::Instance()->NextLevel();
    w.Advance(0.7);
    ArcherBot::Config config;
    config.levels = 41;
    config.maxShots = 2;
    ArcherBot bot(config);
    for (int frame = 0; frame < 60 * 20 && !bot.done(); ++frame) {
        // The bot acts before the frame runs, so its pointer events are handled in that same
        // frame. The loop gives up after 20 s of game time.
        bot.Tick();
        w.Frames(1);
    }
    EXPECT_TRUE(bot.done());
    auto report = bot.Report();
    // The bot starts on level 41 and stops there, so its report has a single entry.
    ASSERT_EQ(report["levels"].size(), 1u);
    EXPECT_EQ(report["levels"][0]["level"], 41);
    ASSERT_FALSE(report["levels"][0]["shots"].empty()) << report.dump();
    // Just the last shot has to win, so the bot may miss once before it.
    EXPECT_EQ(report["levels"][0]["shots"].back(), "win") << report.dump();
}

}  // namespace
