// [UI][Layers] one order for drawing and input: canvases, passes, interceptors and the GUI by
// their layer; a modal layer takes every press and the back key from the layers below it.
#include <functional>

#include <gtest/gtest.h>

#include "engine/render/Painter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GUI.h"
#include "engine/ui/ModalPanel.h"
#include "tests/engine/render/RenderTestWorld.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace {

using namespace uitest;
using engine::Layer;
constexpr engine::Color32 kWhite{255, 255, 255, 255};

// An overlay of the platform layer (a banner) that takes presses in its rectangle, and Esc.
class RectOverlay : public engine::InputInterceptor {
  public:
    RectOverlay(Layer layer, engine::Rect rect) : layer_(layer), rect_(rect) {
        engine::InputSystem::current()->AddInterceptor(*this);
    }
    ~RectOverlay() override {
        if (auto* input = engine::InputSystem::current()) input->RemoveInterceptor(*this);
    }
    engine::Layer inputLayer() const override { return layer_; }
    bool InterceptPointer(const engine::PointerInput& e) override {
        if (e.kind != engine::PointerInput::Kind::Down || !rect_.Contains(e.position)) return false;
        ++presses;
        return true;
    }
    bool InterceptKey(engine::Key key, bool down) override {
        if (key != engine::Key::Escape) return false;
        if (down) ++backs;
        return true;
    }
    int presses = 0, backs = 0;

  private:
    Layer layer_;
    engine::Rect rect_;
};

class LayerGuiButton : public engine::Behaviour {
  public:
    engine::Rect rect;
    int clicks = 0;
    void OnGUI() override {
        if (engine::GUI::Button(rect, "")) ++clicks;
    }
};

RectTransform& CanvasOn(UiTestWorld& w, Layer layer, const std::string& name, int order = 0) {
    RectTransform& rt = w.MakeCanvas({800, 600}, 0, order, name);
    rt.gameObject().GetComponent<engine::Canvas>()->SetLayer(layer);
    return rt;
}

// 800 x 600: the game's canvas is one full-screen button; the dialog's button is in the middle
// (300..500 x 250..350); the banner is a strip across the lower half of it (y 300..400).
class LayerInputTest : public ::testing::Test {
  protected:
    LayerInputTest() : w(800, 600, false) {
        UiTestWorld::ButtonOn(UiTestWorld::Element("Field", CanvasOn(w, Layer::Game, "Game", 500),
                                                   {0.5F, 0.5F}, {0, 0}, {800, 600}),
                              &game);
        dialog = &CanvasOn(w, Layer::Dialog, "Dialog");
        UiTestWorld::ButtonOn(
            UiTestWorld::Element("Confirm", *dialog, {0.5F, 0.5F}, {0, 0}, {200, 100}), &confirm);
        w.Step();
    }

    UiTestWorld w;
    RectTransform* dialog = nullptr;
    RectOverlay banner{Layer::Banner, {0, 300, 800, 100}};
    int game = 0, confirm = 0;
};

TEST_F(LayerInputTest, APressOnABannerUnderADialogReachesTheDialog) {
    w.Click({400, 330});  // on the button and the banner
    EXPECT_EQ(confirm, 1);
    EXPECT_EQ(banner.presses, 0);
    w.Click({100, 330});  // on the banner only
    EXPECT_EQ(banner.presses, 1);
    EXPECT_EQ(game, 0);
    w.Click({100, 100});
    EXPECT_EQ(game, 1);
}

TEST_F(LayerInputTest, NothingUnderAModalLayerSeesAPressOrTheBackKeyUntilItCloses) {
    RectOverlay dialogBack{Layer::Dialog, {0, 0, 0, 0}};
    dialog->gameObject().AddComponent<engine::ModalPanel>();
    auto& gui = engine::GameObject::Create("Gui").AddComponent<LayerGuiButton>();
    gui.rect = {0, 0, 200, 200};  // the legacy promotion's place, under the modal dialog
    w.Step();
    ASSERT_EQ(engine::InputSystem::current()->modalLayer(), Layer::Dialog);

    for (engine::Vec2 p : {engine::Vec2{100, 330}, engine::Vec2{700, 100}, engine::Vec2{50, 50}})
        w.Click(p);
    EXPECT_EQ(banner.presses, 0);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(gui.clicks, 0);
    w.Click({400, 300});
    EXPECT_EQ(confirm, 1) << "the modal layer itself takes presses";

    // Esc goes to the top modal layer; the banner's taker and the game never see it.
    engine::Input::InjectKeyDown(engine::Key::Escape);
    w.Step();
    EXPECT_EQ(dialogBack.backs, 1);
    EXPECT_EQ(banner.backs, 0);
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Escape));
    engine::Input::InjectKeyUp(engine::Key::Escape);
    w.Step();

    dialog->gameObject().SetActive(false);
    w.Step();
    EXPECT_FALSE(engine::InputSystem::current()->modalLayer());
    w.Click({100, 330});
    w.Click({700, 100});
    w.Click({50, 50});
    EXPECT_EQ(banner.presses, 1);
    EXPECT_EQ(game, 1);
    EXPECT_EQ(gui.clicks, 1);
}

TEST_F(LayerInputTest, TheBackKeyReachesTheGameUnderItsOwnModalPanelButNotUnderADialog) {
    dialog->gameObject().SetActive(false);
    // A game panel inside the game's canvas, held modal on the GamePanel layer.
    auto& canvas = *engine::Engine::current().Find("Game")->GetComponent<RectTransform>();
    auto& panel = UiTestWorld::Element("Record", canvas, {0.5F, 0.5F}, {0, 0}, {300, 200});
    int close = 0, icon = 0;
    UiTestWorld::ButtonOn(UiTestWorld::Element("Close", panel, {0.5F, 0.5F}, {0, 0}, {100, 50}),
                          &close);
    panel.gameObject().AddComponent<engine::ModalPanel>().SetLayer(Layer::GamePanel);
    panel.gameObject().SetActive(false);
    panel.gameObject().SetActive(true);
    // Added later in the same canvas, so drawn and hit over the panel (the menu's self-ad icon).
    UiTestWorld::ButtonOn(UiTestWorld::Element("Icon", canvas, {0.5F, 0.5F}, {0, 0}, {60, 60}),
                          &icon);
    w.Step();

    w.Click({400, 300});
    EXPECT_EQ(icon, 0);
    EXPECT_EQ(close, 1);
    w.Click({400, 350});  // inside the panel, on the banner
    EXPECT_EQ(banner.presses, 0);
    engine::Input::InjectKeyDown(engine::Key::Escape);
    w.Step();
    EXPECT_EQ(banner.backs, 0);
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Escape)) << "the game closes its panel";
    engine::Input::InjectKeyUp(engine::Key::Escape);
    w.Step();
}

TEST(LayerDrawing, LayersDrawInOrderWhateverTheSortingOrderAndBannersHideUnderAModal) {
    UiTestWorld w(400, 300, true);
    // A game canvas with a huge sorting order still draws under a banner pass and a dialog.
    UiTestWorld::ImageOn(UiTestWorld::Element("Sky", CanvasOn(w, Layer::Game, "Game", 30000),
                                              {0.5F, 0.5F}, {0, 0}, {800, 600}),
                         engine::Color(0, 0, 1, 1));
    w.render().AddPass(engine::LayerPassOrder(Layer::Banner), [](engine::Painter& p) {
        p.FillRect({0, 200, 400, 100}, {1, 0, 0, 1});
    });
    auto& selfBanner = CanvasOn(w, Layer::Banner, "SelfBanner");
    UiTestWorld::ImageOn(
        UiTestWorld::Element("Strip", selfBanner, {0.5F, 0.5F}, {-300, 0}, {200, 600}),
        engine::Color(1, 0, 0, 1));
    auto& dialog = CanvasOn(w, Layer::Dialog, "Dialog");
    UiTestWorld::ImageOn(UiTestWorld::Element("Frame", dialog, {0.5F, 0.5F}, {0, 0}, {600, 600}),
                         engine::Color::White());
    auto& notice = CanvasOn(w, Layer::Notice, "Notice");
    UiTestWorld::ImageOn(UiTestWorld::Element("Toast", notice, {0.5F, 0.5F}, {0, 0}, {100, 100}),
                         engine::Color(0, 1, 0, 1));

    auto f = w.Frame();
    ASSERT_TRUE(f);
    EXPECT_TRUE(rendertest::Near(f->GetPixel(200, 150), rendertest::kGreen)) << "notice on top";
    EXPECT_TRUE(rendertest::Near(f->GetPixel(200, 260), kWhite)) << "the dialog over the banner";
    EXPECT_TRUE(rendertest::Near(f->GetPixel(20, 260), rendertest::kRed)) << "banner over game";
    EXPECT_TRUE(rendertest::Near(f->GetPixel(20, 50), rendertest::kRed)) << "self-ad banner";

    dialog.gameObject().AddComponent<engine::ModalPanel>();
    f = w.Frame();
    ASSERT_TRUE(f);
    EXPECT_TRUE(rendertest::Near(f->GetPixel(20, 50), rendertest::kBlue)) << "self-ad hidden";

    dialog.gameObject().SetActive(false);
    f = w.Frame();
    ASSERT_TRUE(f);
    EXPECT_TRUE(rendertest::Near(f->GetPixel(20, 50), rendertest::kRed)) << "self-ad back";
    EXPECT_TRUE(rendertest::Near(f->GetPixel(200, 260), rendertest::kRed));
}

}  // namespace
