// [SDK][consent] the EEA query against a real local server, the consent dialog and its
// remembered choice, the terms dialog's close action, and the four layouts at every screen shape.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LinkRow.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UISystem.h"
#include "engine/web/WebRequests.h"
#include "sdk/consent/SdkGDPRConsentDialog.h"
#include "sdk/consent/TermsOfServiceDialog.h"
#include "tests/sdk/SdkWebTest.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestWorld.h"

namespace {

// A base class and not a member, because bases are built before the members of the derived class
// and destroyed after them. The world in ConsentTest therefore goes away while the server still
// runs.
struct ServerFirst {
    testsupport::LocalHttpServer server;  // outlives the engine and its requests
};

// Runs the real dialogs in a world with input, web requests, drawing and UI. Tests act as a player
// does: Show, then Open to lay the dialog out and find it, then Click on the place where an
// element is on the screen.
class ConsentTest : public ServerFirst, public ::testing::Test {
  protected:
    // Assets come from the source tree, so the dialogs use the shipped layouts. The two statics
    // outlive the world: a cached answer from an earlier test would keep the blocking query from
    // asking, and an old close action would point at that test's locals.
    explicit ConsentTest(int width = 1280, int height = 720)
        : world([width, height](engine::EngineConfig& c) {
              c.assetsDir = ARROW_SOURCE_ASSETS_DIR;
              c.screenWidth = width;
              c.screenHeight = height;
          }) {
        Start();
        SdkGDPRConsentDialog::m_isGDPRApplicable.reset();
        TermsOfServiceDialog::m_CloseAction = nullptr;
    }
    // Adds the subsystems and takes fresh pointers to them. It has to run again after a restart,
    // since pointers from before it must not be used.
    void Start() {
        engine::InputSystem::Ensure(world.engine());
        web = &world->AddSubsystem(std::make_unique<engine::WebRequests>(world.engine()));
        render = &world->AddSubsystem(std::make_unique<engine::RenderSystem>(world.engine()));
        world->AddSubsystem(std::make_unique<engine::UISystem>(world.engine()));
    }
    void Restart() {
        world.Restart();
        Start();
    }
    void Frame() { world->Step(1.0 / 60); }
    bool PumpUntil(const std::function<bool()>& done) {
        return sdktest::PumpWebUntil(world, *web, done);
    }
    // The address is pasted into the JSON as it is, so it must not contain quotes or backslashes.
    void UseQueryUrl(const std::string& url) {
        world.dir().Write("data/settings.json", R"({"eu_query_url": ")" + url + R"("})");
    }
    // Waits for the callback before returning, because the callback writes to a local. An empty
    // result means no answer came, which equals neither true nor false in a test's comparison.
    std::optional<bool> Query() {
        std::optional<bool> answer;
        SdkGDPRConsentDialog::IsGDPRApplicable2([&](bool a) { answer = a; });
        EXPECT_TRUE(PumpUntil([&] { return answer.has_value(); }));
        return answer;
    }
    // Screen rectangle of a UI element under a root canvas.
    static engine::Rect ScreenRect(engine::Component& c) {
        // The cast to a reference throws if the element has no RectTransform, so a wrong element
        // fails the test at once.
        auto& rt = dynamic_cast<engine::RectTransform&>(c.transform());
        engine::Canvas* canvas = c.gameObject().GetComponentInParent<engine::Canvas>();
        const engine::Mat4 m = canvas->rootCanvas().CanvasToScreen();
        // The limits start inside out, so the first corner replaces all four. The result is the
        // upright box around the corners, even if the element is turned.
        float x0 = 1e9F, y0 = 1e9F, x1 = -1e9F, y1 = -1e9F;
        for (auto corner : rt.GetWorldCorners()) {
            auto p = m.MultiplyPoint(corner);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return engine::Rect::MinMax(x0, y0, x1, y1);
    }
    // Clicks the centre and steps one frame so that the UI handles it. The element must be laid
    // out already, or the centre is not where it is drawn.
    void Click(engine::Component& c) {
        engine::Input::InjectClick(ScreenRect(c).center());
        Frame();
    }
    // Returns the last dialog of the type found, which the terms test takes as the later of two,
    // or null if there is none. Callers check for null first.
    template <class T>
    T* Open() {
        Frame();  // lay the new dialog out
        auto all = world->FindObjectsOfType<T>();
        return all.empty() ? nullptr : all.back();
    }
    // The frame is rendered on every call, so a drawing failure shows up in each run; the picture
    // is written only when the variable names a folder. The assertion leaves just this helper, and
    // the test goes on.
    void SaveShot(const std::string& name) {
        auto frame = render->RenderFrame();
        ASSERT_TRUE(frame);
        if (const char* dir = std::getenv("ARROW_ADNET_SHOTS"))
            frame->SavePNG(std::filesystem::path(dir) / (name + ".png"));
    }

    testsupport::TestWorld world;
    // Not owned: the engine holds both subsystems, and Start sets the pointers.
    engine::WebRequests* web = nullptr;
    engine::RenderSystem* render = nullptr;
};

TEST_F(ConsentTest, TheEeaAnswerIsFalseOnlyForAnExplicitFalse) {
    struct Case {
        const char* body;
        bool expected;
    };
    // Only a lower-case false after the key's colon, with any whitespace between, gives false. A
    // missing key, an empty body, a cut-off body or FALSE all count as true, so doubt leads to
    // asking for consent.
    const Case cases[] = {
        {R"({"is_request_in_eea_or_unknown":false})", false},
        {R"({"is_request_in_eea_or_unknown":   false, "x": 1})", false},
        {"{\"is_request_in_eea_or_unknown\":\n\tfalse}", false},
        {R"({"is_request_in_eea_or_unknown":true})", true},
        {R"({"is_request_in_eea_or_unknown":FALSE})", true},
        {R"({"is_request_in_eea_or_unknown":)", true},  // nothing after the colon
        {R"({"something_else":false})", true},
        {"", true},
    };
    UseQueryUrl(server.url("/getconfig/pubvendors"));
    for (const Case& c : cases) {
        // Serves the new body on the same path, so the address set above holds for all cases.
        server.ServeText("/getconfig/pubvendors", c.body, "application/json");
        EXPECT_EQ(Query(), c.expected) << c.body;
        // The query also leaves its answer in the static, and the parser alone must reach the same
        // result without a server.
        EXPECT_EQ(SdkGDPRConsentDialog::m_isGDPRApplicable, c.expected);
        EXPECT_EQ(SdkGDPRConsentDialog::AnswerFromBody(c.body), c.expected) << c.body;
    }
}

TEST_F(ConsentTest, EveryFailureAnswersTrue) {
    engine::LogCapture log;
    // The body says false on purpose: with status 500 it must not be used, so the answer is still
    // true.
    server.ServeText("/getconfig/pubvendors", R"({"is_request_in_eea_or_unknown":false})",
                     "application/json", 500);
    UseQueryUrl(server.url("/getconfig/pubvendors"));
    EXPECT_EQ(Query(), true);
    // The environment wins over the file: nothing listens there.
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(testsupport::LocalHttpServer::UnusedPort()) +
        "/getconfig/pubvendors";
    ::setenv("ARROW_EU_QUERY_URL", dead.c_str(), 1);
    // The variable is removed right after this, because the environment belongs to the whole
    // process and later tests would ask the dead port too.
    EXPECT_EQ(Query(), true);
    ::unsetenv("ARROW_EU_QUERY_URL");
    // At least one error line for each of the two failed queries.
    EXPECT_GE(log.Count(engine::LogLevel::Error, "AD: EU query failed"), 2U);
}

TEST_F(ConsentTest, TheQueryLogsTheBodyAndTheBlockingFormAsksOnlyOnce) {
    engine::LogCapture log;
    server.ServeText("/getconfig/pubvendors", R"({"is_request_in_eea_or_unknown":false})",
                     "application/json");
    UseQueryUrl(server.url("/getconfig/pubvendors"));
    EXPECT_FALSE(SdkGDPRConsentDialog::IsGDPRApplicable());
    // Answered from the remembered value, so the server's count stays at one.
    EXPECT_FALSE(SdkGDPRConsentDialog::IsGDPRApplicable());
    EXPECT_EQ(server.requestCount("/getconfig/pubvendors"), 1U);
    EXPECT_TRUE(
        log.Contains(R"(AD: Download EU_QUERY_URL: {"is_request_in_eea_or_unknown":false})"));
    // The non-blocking form always asks anew.
    EXPECT_EQ(Query(), false);
    EXPECT_EQ(server.requestCount("/getconfig/pubvendors"), 2U);
}

TEST_F(ConsentTest, TheConsentChoiceIsRememberedAcrossARestart) {
    std::optional<bool> chosen;
    SdkGDPRConsentDialog::Show({"https://a.example/privacy", "https://b.example/privacy"},
                               [&](bool v) { chosen = v; });
    auto* dialog = Open<SdkGDPRConsentDialog>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->slidingToggle()->isOn());  // absent counts as allowed
    // One link row per address, in order, text and address alike, inside the container.
    std::vector<std::string> rows;
    // Read as text and address together, so a row that shows one address and opens another would
    // fail.
    for (auto* link :
         dialog->privacyPolicies()->gameObject().GetComponentsInChildren<engine::LinkRow>())
        rows.push_back(link->text() + "|" + link->url());
    EXPECT_EQ(rows,
              (std::vector<std::string>{"https://a.example/privacy|https://a.example/privacy",
                                        "https://b.example/privacy|https://b.example/privacy"}));

    Click(*dialog->slidingToggle());
    EXPECT_FALSE(dialog->slidingToggle()->isOn());
    // Closing is what confirms: the callback gets the toggle's state at this moment.
    Click(*dialog->closeButton());
    EXPECT_EQ(chosen, false);
    Frame();
    EXPECT_TRUE(world->FindObjectsOfType<SdkGDPRConsentDialog>().empty());

    Restart();
    // The default given is 1, so a 0 can only come from the saved choice and not from a missing
    // key.
    EXPECT_EQ(world->prefs().GetInt("IsAdsPersonalization", 1), 0);
    // Cleared so that the false from the first dialog cannot satisfy the last check.
    chosen.reset();
    // An empty address list is allowed, and closing without a touch reports the saved false again.
    SdkGDPRConsentDialog::Show({}, [&](bool v) { chosen = v; });
    dialog = Open<SdkGDPRConsentDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->slidingToggle()->isOn());
    Click(*dialog->closeButton());
    EXPECT_EQ(chosen, false);
}

TEST_F(ConsentTest, ClosingTwoTermsDialogsRunsTheLaterActionBothTimes) {
    std::vector<char> calls;
    TermsOfServiceDialog::Show("https://t.example/terms", "https://t.example/privacy",
                               [&] { calls.push_back('A'); });
    // There is a single static close action, so this Show replaces A with B for both dialogs. That
    // is why the calls below read B, B.
    TermsOfServiceDialog::Show("https://t.example/terms", "https://t.example/privacy",
                               [&] { calls.push_back('B'); });
    auto* later = Open<TermsOfServiceDialog>();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->termsOfService()->text(), "Terms of Service");
    EXPECT_EQ(later->termsOfService()->url(), "https://t.example/terms");
    EXPECT_EQ(later->privacyPolicy()->text(), "Privacy Policy");
    EXPECT_EQ(later->privacyPolicy()->url(), "https://t.example/privacy");
    // Showing the dialog accepts nothing; the flag is set by closing it.
    EXPECT_FALSE(TermsOfServiceDialog::IsTermsOfServiceAccepted());
    Click(*later->closeButton());
    Frame();
    auto* earlier = Open<TermsOfServiceDialog>();
    ASSERT_TRUE(earlier);
    ASSERT_NE(earlier, later);
    Click(*earlier->closeButton());
    EXPECT_EQ(calls, (std::vector<char>{'B', 'B'}));
    // Saved at once: a store read from the file now sees it.
    engine::PrefStore fresh(world.dataDir() / "playerprefs.json", false);
    // Asked with 0 as the default, so the 1 must have been read from the file.
    EXPECT_EQ(fresh.GetInt("IsTermsOfServiceAccepted", 0), 1);
}

TEST_F(ConsentTest, TheConsentDialogLaysItselfOutAgainWhenTheWindowChangesShape) {
    std::optional<bool> chosen;
    int answers = 0;
    SdkGDPRConsentDialog::Show(
        {"https://sandbox-ads.example/policies/privacy",
         "https://engine.example/legal/privacy-policy", "https://tallowby.example/privacy"},
        [&](bool v) {
            chosen = v;
            ++answers;
        });
    auto* dialog = Open<SdkGDPRConsentDialog>();
    ASSERT_TRUE(dialog);
    Click(*dialog->slidingToggle());  // the player's choice, not yet confirmed
    ASSERT_FALSE(dialog->slidingToggle()->isOn());
    SaveShot("consent-resize-opened-1280x720");
    // A live resize of the window, as the player drags it or turns the device.
    const std::pair<int, int> shapes[] = {
        {720, 1280}, {720, 1600}, {2560, 1080}, {800, 600}, {1280, 720}};
    for (const auto& [w, h] : shapes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        // The first frame brings the new size to the app, and the second lets the dialog lay
        // itself out for it. Measuring after one frame could still see the old layout.
        SDL_SetWindowSize(render->window()->sdlWindow(), w, h);
        Frame();
        ASSERT_EQ(world->app().screenWidth(), w);
        Frame();
        ASSERT_EQ(world->FindObjectsOfType<SdkGDPRConsentDialog>().size(), 1U) << size;
        // Looked up anew after each resize, since the new layout may be a new object and the old
        // pointer may no longer be valid.
        dialog = world->FindObjectsOfType<SdkGDPRConsentDialog>().front();
        const engine::Rect screen(0, 0, static_cast<float>(w), static_cast<float>(h));
        auto inside = [&](const engine::Rect& r) {
            return r.xMin() >= screen.xMin() && r.yMin() >= screen.yMin() &&
                   r.xMax() <= screen.xMax() && r.yMax() <= screen.yMax();
        };
        engine::Transform* panel = dialog->transform().Find("Panel");
        ASSERT_TRUE(panel);
        EXPECT_TRUE(inside(ScreenRect(*panel->GetComponent<engine::RectTransform>()))) << size;
        EXPECT_TRUE(inside(ScreenRect(*dialog->closeButton()))) << size;
        // The body text is drawn at a size one reads on a phone.
        engine::Text* body = panel->Find("Body")->GetComponent<engine::Text>();
        ASSERT_TRUE(body);
        auto& bodyRect = dynamic_cast<engine::RectTransform&>(body->transform());
        // Screen pixels for each canvas unit, from the text's height in both. A font of 20 units
        // at 0.75 gives 15 pixels and passes; at 0.5 it gives 10 and fails.
        const float pixelsPerUnit = ScreenRect(*body).height / bodyRect.rect().height;
        EXPECT_GE(static_cast<float>(body->fontSize()) * pixelsPerUnit, 14.0F) << size;
        EXPECT_FALSE(dialog->slidingToggle()->isOn()) << size << ": the choice stays";
        EXPECT_EQ(dialog->privacyPolicies()
                      ->gameObject()
                      .GetComponentsInChildren<engine::LinkRow>()
                      .size(),
                  3U);
        SaveShot("consent-resize-" + size);
    }
    // Laying out again must not count as closing: no answer arrives during the five resizes, then
    // exactly one after the click.
    EXPECT_EQ(answers, 0);
    Click(*dialog->closeButton());
    Frame();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(chosen, false);
    EXPECT_TRUE(world->FindObjectsOfType<SdkGDPRConsentDialog>().empty());
}

TEST_F(ConsentTest, TheTermsDialogLaysItselfOutAgainWhenTheWindowTurns) {
    int closed = 0;
    TermsOfServiceDialog::Show("https://t.example/terms", "https://t.example/privacy",
                               [&] { ++closed; });
    ASSERT_TRUE(Open<TermsOfServiceDialog>());
    SDL_SetWindowSize(render->window()->sdlWindow(), 720, 1280);
    // Two frames, as in the consent test: one for the size, one for the new layout.
    Frame();
    Frame();
    auto all = world->FindObjectsOfType<TermsOfServiceDialog>();
    ASSERT_EQ(all.size(), 1U);
    const engine::Rect panel =
        ScreenRect(*all[0]->transform().Find("Panel")->GetComponent<engine::RectTransform>());
    EXPECT_GE(panel.xMin(), 0);
    EXPECT_LE(panel.xMax(), 720);
    EXPECT_EQ(all[0]->privacyPolicy()->url(), "https://t.example/privacy");
    SaveShot("terms-resize-720x1280");
    Click(*all[0]->closeButton());
    // The close action survives the new layout and runs once.
    EXPECT_EQ(closed, 1);
}

// Each shape of screen gets its layout, with every part on screen.
class ConsentLayoutTest : public ConsentTest,
                          public ::testing::WithParamInterface<std::pair<int, int>> {
  protected:
    // The window has its shape from the start here, so this covers the first layout and not the
    // change from one to another.
    ConsentLayoutTest() : ConsentTest(GetParam().first, GetParam().second) {}
};

TEST_P(ConsentLayoutTest, BothDialogsFitTheScreenAndClose) {
    const auto [w, h] = GetParam();
    const engine::Rect screen(0, 0, static_cast<float>(w), static_cast<float>(h));
    auto inside = [&](const engine::Rect& r) {
        return r.xMin() >= screen.xMin() && r.yMin() >= screen.yMin() &&
               r.xMax() <= screen.xMax() && r.yMax() <= screen.yMax();
    };
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::optional<bool> chosen;
    // The game passes three policies; five still fit.
    SdkGDPRConsentDialog::Show(
        {"https://sandbox-ads.example/policies/privacy",
         "https://engine.example/legal/privacy-policy", "https://tallowby.example/privacy",
         "https://four.example/p", "https://five.example/p"},
        [&](bool v) { chosen = v; });
    auto* consent = Open<SdkGDPRConsentDialog>();
    ASSERT_TRUE(consent);
    // Equal sides count as landscape: at 700 x 700 the panel must be at least 700 units wide,
    // while portrait needs a narrower one.
    const bool portrait = w < h;
    EXPECT_EQ(consent->gameObject().GetComponent<engine::Canvas>() != nullptr, true);
    EXPECT_EQ(consent->transform().Find("Panel")->GetComponent<engine::RectTransform>() != nullptr,
              true);
    // The portrait layout is made for a 720 x 1280 reference.
    EXPECT_EQ(dynamic_cast<engine::RectTransform&>(consent->transform().Find("Panel")->transform())
                      .sizeDelta()
                      .x < 700,
              portrait);
    EXPECT_TRUE(inside(ScreenRect(*consent->closeButton()))) << size;
    EXPECT_TRUE(inside(ScreenRect(*consent->slidingToggle()))) << size;
    // The last link row ends above the close button.
    auto links =
        consent->privacyPolicies()->gameObject().GetComponentsInChildren<engine::LinkRow>();
    ASSERT_EQ(links.size(), 5U);
    // Screen y grows downwards, so the row's largest y may at most touch the button's smallest.
    EXPECT_LE(ScreenRect(*links.back()).yMax(), ScreenRect(*consent->closeButton()).yMin()) << size;
    SaveShot("consent-" + size);
    Click(*consent->closeButton());
    // The toggle was not touched and this new world has no saved choice, so the default, allowed,
    // is reported.
    EXPECT_EQ(chosen, true);

    // An empty close action is valid, and closing must still record the acceptance.
    TermsOfServiceDialog::Show("https://t.example/terms", "https://t.example/privacy", {});
    auto* terms = Open<TermsOfServiceDialog>();
    ASSERT_TRUE(terms);
    EXPECT_TRUE(inside(ScreenRect(*terms->closeButton()))) << size;
    EXPECT_TRUE(inside(ScreenRect(*terms->privacyPolicy()))) << size;
    SaveShot("terms-" + size);
    Click(*terms->closeButton());
    EXPECT_TRUE(TermsOfServiceDialog::IsTermsOfServiceAccepted());
}

// Each pair runs as a test of its own with its own world: two landscape shapes, one portrait, one
// 4:3 and a square, the border case between the layouts.
INSTANTIATE_TEST_SUITE_P(Shapes, ConsentLayoutTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{2400, 1080},
                                           std::pair{720, 1280}, std::pair{800, 600},
                                           std::pair{700, 700}));

}  // namespace
