// The ad inspector: a live developer overlay of the whole ad system. F2 opens and closes it (or
// SetOpen, or --inspector). It shows every slot's chain with each unit's state, the managers,
// consent, the sandbox network's fill models, the last analytics events and the self-ads
// catalogue, read through the system's own read-only views every frame (InspectorSnapshot).
//
// A developer can request, show and hide each slot, force a network unit's next answer in the
// sandbox, and reset consent and remove-ads; nothing else. Each action is logged ("Inspector: ")
// and goes through the same calls the game uses, which log as they always do.
//
// An engine subsystem and the first input interceptor (installed before the sandbox's, so the
// overlay stays usable over a full-screen test ad): while open it takes only the pointer input
// that falls on its panel, and F2; closed it takes only F2, draws nothing and adds no drawing
// pass. It handles its clicks at the start of the frame and draws after everything else, with
// the engine's immediate-mode GUI. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Input.h"
#include "engine/render/Rect.h"
#include "engine/ui/GUI.h"
#include "platform/adnet/Sandbox.h"
#include "tools/inspector/InspectorSnapshot.h"

namespace engine {
class Painter;
}

namespace inspector {

class AdInspector final : public engine::Subsystem, public engine::InputInterceptor {
  public:
    // Adds the inspector to `engine` (closed). Install it before the sandbox is attached.
    static AdInspector& Install(engine::Engine& engine);
    // The inspector of the running engine, or null.
    static AdInspector* current() { return current_; }

    explicit AdInspector(engine::Engine& engine);
    ~AdInspector() override;
    AdInspector(const AdInspector&) = delete;
    AdInspector& operator=(const AdInspector&) = delete;

    bool IsOpen() const { return open_; }
    void SetOpen(bool open);

    // The pages, in tab order.
    enum class Page { Overview, Banner, Banner2, Interstitial, Rewarded, Analytics, SelfAds };
    Page page() const { return page_; }
    void SetPage(Page page) { page_ = page; }

    // The actions of the overlay (its buttons call these).
    void Request(Slot slot);
    void Show(Slot slot);
    void Hide(Slot slot);
    // Forces the next answer of the network unit `index` of `slot`; false when there is none.
    bool Force(Slot slot, int index, platform::adnet::ForcedAnswer answer);
    void ResetConsent();
    void ResetRemoveAds();

    // What the last pass laid out: the screen rectangle of a control by its name ("close",
    // "tab:Interstitial", "slot:show", "unit:0:nofill", ...), and every line of text in order.
    std::optional<engine::Rect> ControlRect(const std::string& name) const;
    const std::vector<std::string>& Lines() const { return lines_; }
    // The panel's screen rectangle while open.
    engine::Rect PanelRect() const;
    // The state shown (captured each frame while open).
    const InspectorSnapshot& snapshot() const { return snapshot_; }

    // engine::Subsystem
    void BeginFrame() override;
    void Shutdown() override;
    // engine::InputInterceptor
    engine::Layer inputLayer() const override { return engine::Layer::Inspector; }
    bool InterceptPointer(const engine::PointerInput& e) override;
    bool InterceptKey(engine::Key key, bool down) override;

  private:
    class Ui;
    void Capture(bool full);
    void Draw(engine::Painter& painter);
    // Lays out (and with a painter draws) the whole panel; clicks become actions run after it.
    void Layout(Ui& ui);
    void LayoutOverview(Ui& ui);
    void LayoutSlot(Ui& ui, Slot slot);
    void LayoutAnalytics(Ui& ui);
    void LayoutSelfAds(Ui& ui);

    static AdInspector* current_;
    engine::Engine& engine_;
    engine::InputSystem* input_ = nullptr;
    bool open_ = false;
    bool shutDown_ = false;
    int passId_ = 0;
    Page page_ = Page::Interstitial;
    int catalogueRow_ = 0;  // first game shown on the self-ads page
    engine::ImmediateGui gui_;
    std::vector<engine::PointerInput> captured_;
    bool pressOnPanel_ = false;  // the primary button went down on the panel
    bool gamePress_ = false;     // it went down beside the panel, for the game
    InspectorSnapshot snapshot_;
    double lastFullCapture_ = -1e9;
    bool acted_ = false;          // an action ran in this frame's pass
    float contentHeight_ = 1e9F;  // of the last pass; the whole screen before the first
    struct Control {
        std::string name;
        engine::Rect rect;
    };
    std::vector<Control> controls_;
    std::vector<std::string> lines_;
};

}  // namespace inspector
