// [Game][Bot] the bot plays from the menu through pointer events and reports every shot.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "game/GameMgr.h"
#include "tests/game/GameTestWorld.h"
#include "tools/bot/ArcherBot.h"

namespace {

TEST(Bot, PlaysFromTheMenuAndReportsEachLevel) {
    gametest::GameTestWorld w;
    w.LoadScene(0);
    ArcherBot::Config config;
    config.levels = 2;
    config.seed = 5;
    ArcherBot bot(config);
    // The cap of 1800 frames makes a stuck bot fail the check below instead of hanging. The bot
    // acts before the frame that handles its input.
    for (int frame = 0; frame < 60 * 30 && !bot.done(); ++frame) {
        bot.Tick();
        w.Frames(1);
    }
    ASSERT_TRUE(bot.done());
    EXPECT_TRUE(bot.succeeded());
    auto report = bot.Report();
    ASSERT_EQ(report["levels"].size(), 2u) << report.dump();
    EXPECT_EQ(report["levels"][0]["level"], 1);
    EXPECT_EQ(report["levels"][0]["distance"], 16.0);
    EXPECT_EQ(report["levels"][1]["distance"], 17.2);
    // A level may take several shots; only the last has to win.
    EXPECT_EQ(report["levels"][1]["shots"].back(), "win");
    EXPECT_EQ(report["levelReached"], 2);
    EXPECT_EQ(report["levelMax"], GameMgr::Instance()->levelMax);
}

TEST(Bot, TheSolvedArcPassesThroughTheTargetInThePhysicsSteps) {
    const engine::Vec2 g{0, -9.81F};
    struct Case {
        engine::Vec2 from, target;
        float speed;
    };
    const Case cases[] = {
        {{-14.5F, 0.2F}, {0, 2.2F}, 30}, {{-62, 0.2F}, {0, 2.2F}, 30}, {{-5, 3}, {0, 0}, 10}};
    // The solved angle is fed back through the same 0.02 s steps, and the height at the target's x
    // must match to a thousandth.
    for (const Case& c : cases) {
        auto angle = ArcherBot::SolveAngle(c.from, c.target, c.speed, g, 0.02F);
        ASSERT_TRUE(angle.has_value());
        auto y = ArcherBot::HeightAt(c.from, *angle, c.speed, g, 0.02F, c.target.x);
        ASSERT_TRUE(y.has_value());
        EXPECT_NEAR(*y, c.target.y, 1e-3);
    }
    // At speed 30 the flat range is 900 / 9.81, about 92, less than half of 200.
    EXPECT_FALSE(ArcherBot::SolveAngle({-200, 0}, {0, 0}, 30, g, 0.02F)) << "out of reach";
}

// Level 65 was played twelve times and lost as defeats, though no full draw can reach it.
TEST(Bot, AFlightBeyondTheBowsReachIsToldFromOneThatTouchesTheApple) {
    const engine::Vec2 g{0, -9.81F};
    // The largest float serves as a ceiling no flight can touch.
    const float inf = std::numeric_limits<float>::max();
    // The arrow starts 1.87 along its own angle, about 1.3 forward at 45 degrees, so the limit
    // lies near 93, between 88 and 95. Even the flattest flight to 60 peaks above 5, over the
    // ceiling of 3.
    struct Case {
        float appleX, ceiling;
        bool reachable;
    } cases[] = {
        {60, inf, true},   // well within reach
        {88, inf, true},   // near the farthest flight, about 45 degrees
        {95, inf, false},  // a little past it
        {60, 3, false},    // in reach, but every flight that gets there rises through the top
    };
    for (const Case& c : cases) {
        float angle = 0;
        // The miss is the return value; the angle that gave it comes back through the last
        // argument.
        const float miss = ArcherBot::ClosestApproach({0, 0}, 1.87F, {c.appleX, 1.0F}, 30, g, 0.02F,
                                                      c.ceiling, &angle);
        EXPECT_EQ(miss <= ArcherBot::kTouchDistance, c.reachable)
            << c.appleX << " " << c.ceiling << ": " << miss << " at " << angle;
        if (c.reachable) {
            // The start point moves with the angle, so it is worked out again here, from degrees,
            // before the height at the apple is compared.
            auto y = ArcherBot::HeightAt({1.87F * std::cos(angle * engine::kDeg2Rad),
                                          1.87F * std::sin(angle * engine::kDeg2Rad)},
                                         angle, 30, g, 0.02F, c.appleX);
            ASSERT_TRUE(y.has_value());
            EXPECT_NEAR(*y, 1.0F, ArcherBot::kTouchDistance);
        }
    }
}

}  // namespace
