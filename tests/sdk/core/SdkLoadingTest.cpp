// [SDK][SdkLoading] the loading overlay: built from the shipped layout, its timing on unscaled
// time, the tap rules, Hide, and how it looks.
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/Time.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "sdk/core/SdkLoading.h"
#include "tests/support/TestWorld.h"

namespace {

using VelSDK::SdkLoading;

class SdkLoadingTest : public ::testing::Test {
  protected:
    // The UI with the picture loaders; drawing only where a test asks for it.
    explicit SdkLoadingTest(bool draw = false)
        : world([](engine::EngineConfig& c) { c.assetsDir = ARROW_SOURCE_ASSETS_DIR; }) {
        if (draw)
            render = &world->AddSubsystem(std::make_unique<engine::RenderSystem>(world.engine()));
        else
            engine::RegisterPictureLoaders(world->resources());
        world->AddSubsystem(std::make_unique<engine::UISystem>(world.engine()));
    }
    // Frames of 0.1 s until `seconds` have passed since the last call.
    void Run(double seconds) { world->Advance(seconds, 0.1); }
    void Click(engine::Vec2 screen) {
        engine::Input::InjectClick(screen);
        world->Step(0.001);
    }
    std::string Text() const {
        return SdkLoading::Instance()
            ->transform()
            .Find("ImgLoading/TxtLoading")
            ->GetComponent<engine::Text>()
            ->text();
    }
    bool Shown() const { return SdkLoading::Instance()->gameObject().activeSelf(); }

    testsupport::TestWorld world;
    engine::RenderSystem* render = nullptr;
    int actions = 0;
    VelSDK::Action Count() {
        return [this] { ++actions; };
    }
};

TEST_F(SdkLoadingTest, AFiveSecondWaitShowsItsMessageTwoSecondsThenGivesUpAtTimeScaleZero) {
    engine::Time::SetTimeScale(0);
    engine::LogCapture log;
    EXPECT_EQ(SdkLoading::Instance(), nullptr);
    SdkLoading::Show("No video right now", 5, Count());
    ASSERT_NE(SdkLoading::Instance(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0U);
    EXPECT_TRUE(SdkLoading::Instance()->gameObject().persistent());

    Run(0.5);
    engine::Transform* spinner =
        SdkLoading::Instance()->transform().Find("ImgLoading/ImgLoadBg/ImgLoad");
    engine::Quat before = spinner->localRotation();
    Run(0.5);  // a quarter turn, clockwise on the screen
    float turned = spinner->localRotation().EulerAngles().z - before.EulerAngles().z;
    EXPECT_NEAR(std::remainder(turned, 360.0F), -90.0F, 0.5F);

    Run(3.9);  // 4.9 s
    EXPECT_EQ(Text(), "Loading...");
    Run(0.3);  // 5.2 s
    EXPECT_EQ(Text(), "No video right now");
    EXPECT_TRUE(Shown());
    Run(1.7);  // 6.9 s
    EXPECT_TRUE(Shown());
    EXPECT_EQ(actions, 0);
    Run(0.4);  // 7.3 s
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(SdkLoading::Instance()->IsTimeOut());
    Run(3);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(engine::Time::time(), 0.0F);  // game time never moved
}

TEST_F(SdkLoadingTest, ATapDuringTheWaitDoesNothingAndAfterItHidesAndRunsTheAction) {
    SdkLoading::Show("No video right now", 5, Count());
    Run(1);
    Click({640, 360});  // on the card: it lets the tap through to the tap area
    Click({20, 20});
    EXPECT_TRUE(Shown());
    EXPECT_EQ(actions, 0);

    Run(4.5);
    Click({640, 360});
    EXPECT_FALSE(Shown());
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(SdkLoading::Instance()->IsTimeOut());
    Run(3);
    EXPECT_EQ(actions, 1);
}

TEST_F(SdkLoadingTest, HideKeepsTheActionUnrunAndTheNextShowReplacesIt) {
    int first = 0;
    SdkLoading::Show("first", 5, [&] { ++first; });
    Run(1);
    SdkLoading::Hide();
    Run(10);  // hidden: no countdown
    EXPECT_EQ(first, 0);

    SdkLoading::Show(std::nullopt, 5, Count());
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Text(), "Loading...");
    Run(5.5);
    EXPECT_EQ(Text(), "");  // no message: blank
    Run(2);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(first, 0);
}

TEST(SdkLoadingWithoutLayout, AMissingOrBrokenLayoutStillRunsTheActionWhenTheWaitIsOver) {
    struct Case {
        const char* name;
        const char* layout;  // null: no file
        const char* error;
    };
    for (const Case& c :
         {Case{"missing", nullptr, "layout \"SdkLoading\" is missing"},
          Case{"broken",
               R"({"root": {"name": "SdkLoading", "components": [{"type": "SdkLoading"}]}})",
               "needs an SdkLoading on its root and a Text"}}) {
        SCOPED_TRACE(c.name);
        testsupport::TestWorld world;
        world->AddSubsystem(std::make_unique<engine::UISystem>(world.engine()));
        if (c.layout) world.WriteResource("SdkLoading.json", c.layout);
        engine::LogCapture log;
        int actions = 0;
        SdkLoading::Show("tips", 5, [&] { ++actions; });
        EXPECT_EQ(log.Count(engine::LogLevel::Error, c.error), 1U)
            << testing::PrintToString(log.messages());
        const size_t errors = log.Count(engine::LogLevel::Error, "");
        world->Advance(6.9, 0.1);
        EXPECT_EQ(actions, 0) << "not before the wait and the two seconds are over";
        world->Advance(0.3, 0.1);
        EXPECT_EQ(actions, 1);
        ASSERT_NE(SdkLoading::Instance(), nullptr);
        EXPECT_TRUE(SdkLoading::Instance()->IsTimeOut());

        // Hide before the end keeps the action unrun, as with the picture.
        SdkLoading::Show("tips", 5, [&] { ++actions; });
        SdkLoading::Hide();
        world->Advance(10, 0.5);
        EXPECT_EQ(actions, 1);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), errors) << "logged once";
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, ""), 0U);
    }
}

class SdkLoadingLookTest : public SdkLoadingTest {
  protected:
    SdkLoadingLookTest() : SdkLoadingTest(true) {}
};

TEST_F(SdkLoadingLookTest, ItDrawsADimmedScreenWithACardSpinnerAndTextAboveTheGame) {
    // A white game canvas with a high order of its own: the overlay still covers it.
    auto& game = engine::RectTransform::Create("GameCanvas");
    game.gameObject().AddComponent<engine::Canvas>().SetSortingOrder(100);
    game.gameObject().AddComponent<engine::CanvasScaler>();
    auto& page = engine::RectTransform::Create("Page", &game);
    page.SetAnchorMin({0, 0});
    page.SetAnchorMax({1, 1});
    page.SetSizeDelta({0, 0});
    page.gameObject().AddComponent<engine::Image>().SetColor(engine::Color::White());

    // The longest text it shows: a time-out message on two lines.
    SdkLoading::Show("No video is available right now. Please try again later.", 5, nullptr);
    world->Step(0.1);
    render->RequestCapture();
    world->Step(5.1);
    ASSERT_EQ(Text(), "No video is available right now. Please try again later.");
    auto frame = render->lastCapture();
    ASSERT_NE(frame, nullptr);

    auto luma = [&](int x, int y) {
        engine::Color32 c = frame->GetPixel(x, y);
        return (c.r + c.g + c.b) / 3;
    };
    EXPECT_GT(luma(20, 20), 60);  // the game shows through, dimmed
    EXPECT_LT(luma(20, 20), 130);
    EXPECT_LT(luma(640, 370), 70);  // the dark card
    // The spinner (gold) around its centre and the light text on the card.
    int gold = 0, light = 0;
    for (int y = 280; y < 360; ++y)
        for (int x = 600; x < 680; ++x) {
            engine::Color32 c = frame->GetPixel(x, y);
            gold += c.r > 200 && c.g > 140 && c.b < 140;
        }
    for (int y = 370; y < 450; ++y)
        for (int x = 500; x < 780; ++x)
            light += luma(x, y) > 200;
    EXPECT_GT(gold, 200);
    EXPECT_GT(light, 100);
}

}  // namespace
