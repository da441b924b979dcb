/*
 * Draws a panel over the running game that shows the state of the ad system, and turns clicks on
 * it into ad actions. Pointer events that belong to the panel are queued by the interceptor;
 * BeginFrame then refreshes the snapshot and runs the layout once with those events and no
 * painter, and Draw runs the same layout again with a painter and no events. Both passes must
 * place the same controls in the same spots, or clicks would miss what is seen. Layout code notes
 * a click and acts on it after the rows are done, since an action may rewrite the snapshot being
 * read.
 */
#include "tools/inspector/AdInspector.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "sdk/ad/AdMgr.h"
// The dialogs' headers hold handles of these widgets.
#include "engine/ui/Button.h"
#include "engine/ui/LinkRow.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "sdk/consent/SdkGDPRConsentDialog.h"
#include "sdk/consent/TermsOfServiceDialog.h"

namespace inspector {

using engine::Color;
using engine::Rect;
using platform::adnet::ForcedAnswer;
using VelSDK::Ad::AdMgr;
using VelSDK::Ad::ToString;

namespace {

// The top layer, so it is readable over an ad and a dialog.
constexpr int kPassOrder = engine::LayerPassOrder(engine::Layer::Inspector);
constexpr const char* kPlacement = "Inspector";
constexpr float kMargin = 8;
constexpr float kMaxWidth = 780;
constexpr float kPad = 10;
constexpr float kLine = 17;
constexpr int kFont = 13;
// Seconds between captures of the events and the catalogue; the ad state is captured on each frame
// while the panel is open.
constexpr double kFullCaptureSeconds = 0.5;
constexpr int kGamesPerPage = 18;
constexpr float kMinHeight = 120;

const Color kPanel{0.06F, 0.07F, 0.09F, 0.96F};
const Color kBar{0.13F, 0.15F, 0.19F, 1};
const Color kText{0.86F, 0.88F, 0.9F, 1};
const Color kDim{0.55F, 0.59F, 0.64F, 1};
const Color kAccent{0.45F, 0.78F, 1, 1};
const Color kGood{0.5F, 0.86F, 0.5F, 1};
const Color kBad{1, 0.5F, 0.45F, 1};
const Color kWarn{1, 0.8F, 0.35F, 1};
const Color kRule{1, 1, 1, 0.12F};

// The order must match the Page enum, because Layout casts a tab's index straight to a Page.
const char* kPageNames[] = {"Overview", "Banner",    "Banner 2", "Interstitial",
                            "Rewarded", "Analytics", "Self-ads"};

// Formats seconds since the Unix epoch as local time of day, dropping the fraction. The result is
// eight characters, which fits the buffer with its terminator.
std::string Clock(double wall) {
    std::time_t t = static_cast<std::time_t>(wall);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

const char* Flag(bool v) {
    return VelSDK::Ad::BoolText(v);
}

// Green marks states in which an ad is loaded or being shown, red a failure or time-out, and
// yellow a load in progress. Other states keep the normal text colour.
Color StateColor(VelSDK::Ad::AdState s) {
    using VelSDK::Ad::AdState;
    switch (s) {
        case AdState::OnAdLoaded:
        case AdState::OnAdShow:
        case AdState::OnAdOpening:
        case AdState::OnAdReward:
            return kGood;
        case AdState::OnAdFailedToLoad:
        case AdState::OnAdFailedShow:
        case AdState::OnAdTimeOutLoad:
            return kBad;
        case AdState::OnAdLoading:
            return kWarn;
        default:
            return kText;
    }
}

}  // namespace

// One pass of the panel: text and buttons laid out top to bottom, drawn when there is a
// painter, clicked when the pass was given input. Buttons go through the engine's
// immediate-mode GUI; their names and rectangles, and every text line, are kept for tests.
class AdInspector::Ui {
  public:
    Ui(AdInspector& owner, engine::Painter* painter, Rect panel)
        : owner_(owner), painter_(painter), panel_(panel) {
        // Both lists restart with each pass, so ControlRect and Lines describe the latest pass and
        // never a mix of two.
        owner_.controls_.clear();
        owner_.lines_.clear();
        x0 = panel.x + kPad;
        width = panel.width - 2 * kPad;
        y = panel.y;
    }

    void Fill(const Rect& r, Color c) {
        if (painter_) painter_->FillRect(r, c);
    }
    // Text at (x, y) of at most `w` pixels on one line; returns its width.
    float Text(float x, float yy, float w, const std::string& text, Color c = kText,
               bool bold = false, int size = kFont) {
        // The text is recorded before the painter check, so the input pass fills the list as well.
        // Without a painter the returned width is 0, which moves some text sideways but leaves the
        // row heights, and so the buttons, unchanged.
        owner_.lines_.push_back(text);
        if (!painter_ || text.empty()) return 0;
        engine::TextStyle s;
        s.pixelSize = size;
        s.color = c;
        s.bold = bold;
        s.wrap = false;
        return painter_->DrawText(text, s, {x, yy, w, kLine + 4}).x;
    }
    // A line of text at the current row.
    void Line(const std::string& text, Color c = kText, bool bold = false) {
        Text(x0, y, width, text, c, bold);
        y += kLine;
    }
    // Label and value pairs on one row, in columns of `col` pixels.
    void Pairs(std::initializer_list<std::pair<std::string, std::string>> pairs, float col) {
        float x = x0;
        for (const auto& [label, value] : pairs) {
            // The value starts 5 pixels after the drawn label and gets the rest of the column: in
            // a 180 pixel column, a 60 pixel label leaves 115 for the value.
            float w = Text(x, y, col, label, kDim);
            Text(x + (painter_ ? w : 0) + 5, y, col - w - 5, value, kText);
            x += col;
        }
        y += kLine;
    }
    bool Button(const std::string& name, const Rect& r, const std::string& caption,
                bool selected = false) {
        owner_.controls_.push_back({name, r});
        // The GUI gets an empty caption because the caption is drawn below, after the highlight of
        // a selected button, which would otherwise cover it.
        bool clicked = owner_.gui_.Button(r, "");
        if (painter_) {
            if (selected) painter_->FillRect(r, Color{0.2F, 0.42F, 0.62F, 1});
            engine::TextStyle s;
            s.pixelSize = kFont - 1;
            s.color = kText;
            s.alignment = engine::TextAnchor::MiddleCenter;
            s.wrap = false;
            painter_->DrawText(caption, s, r);
        }
        return clicked;
    }
    // A row of buttons from the left; returns the index clicked, or -1.
    int Buttons(const std::vector<std::pair<std::string, std::string>>& named, float w,
                float h = 22) {
        int clicked = -1;
        float x = x0;
        // The loop goes on after a click so that the remaining buttons are still laid out and
        // recorded.
        for (size_t i = 0; i < named.size(); ++i) {
            if (Button(named[i].first, {x, y, w, h}, named[i].second))
                clicked = static_cast<int>(i);
            x += w + 6;
        }
        // With the default height a row takes 28 pixels; LayoutSelfAds relies on that figure to
        // write text beside its buttons.
        y += h + 6;
        return clicked;
    }
    void Rule() {
        Fill({x0, y + 3, width, 1}, kRule);
        y += 8;
    }
    void Gap(float g = 6) { y += g; }

    float x0 = 0, width = 0, y = 0;
    Rect panel() const { return panel_; }

  private:
    AdInspector& owner_;
    engine::Painter* painter_;
    Rect panel_;
};

AdInspector* AdInspector::current_ = nullptr;

AdInspector& AdInspector::Install(engine::Engine& engine) {
    // A second call returns the inspector already there, so the engine does not get two of them
    // competing for F2.
    if (auto* existing = engine.subsystem<AdInspector>()) return *existing;
    return engine.AddSubsystem(std::make_unique<AdInspector>(engine));
}

AdInspector::AdInspector(engine::Engine& engine) : engine_(engine) {
    // The input system holds a reference to this object from here on, which Shutdown must take
    // back before the object goes away.
    current_ = this;
    input_ = &engine::InputSystem::Ensure(engine);
    input_->AddInterceptor(*this);
}

AdInspector::~AdInspector() {
    Shutdown();
}

// Runs at most once, although both the engine and the destructor may call it. Setting the flag
// first still lets SetOpen(false) through, as SetOpen refuses only opening after shutdown. Closing
// removes the drawing pass, whose callback holds this object's pointer.
void AdInspector::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    SetOpen(false);
    if (input_) input_->RemoveInterceptor(*this);
    input_ = nullptr;
    // The check keeps a newer inspector's pointer intact when an older one shuts down.
    if (current_ == this) current_ = nullptr;
}

void AdInspector::SetOpen(bool open) {
    // Asking for the present state does nothing, so a pass cannot be added twice.
    if (open == open_ || (open && shutDown_)) return;
    open_ = open;
    engine::Log::Info(open ? "Inspector: open" : "Inspector: closed");
    // Queued events are dropped so that a click from one opening does not act in the next.
    // pressOnPanel_ is left alone on purpose: InterceptPointer still needs it to swallow the
    // release of a press that closed the panel.
    captured_.clear();
    gamePress_ = false;
    auto* render = engine_.subsystem<engine::RenderSystem>();
    if (open) {
        // A full capture comes first, so the first pass already has events and the catalogue to
        // show.
        Capture(true);
        if (render) passId_ = render->AddPass(kPassOrder, [this](engine::Painter& p) { Draw(p); });
    } else {
        if (render && passId_) render->RemovePass(passId_);
        // Zero stands for no pass.
        passId_ = 0;
        controls_.clear();
        lines_.clear();
    }
}

Rect AdInspector::PanelRect() const {
    const auto w = static_cast<float>(engine::Screen::width());
    const auto h = static_cast<float>(engine::Screen::height());
    // As tall as what the page showed last, so that the game keeps the rest of the screen.
    const float full = std::max(0.0F, h - 2 * kMargin);
    // On a 1280 by 720 screen the panel is 780 wide and at most 704 high. Content of 300 gives a
    // height of 300 and content of 50 gives 120, while on a screen 100 high the limit of 84 wins
    // over the minimum.
    return {kMargin, kMargin, std::min(kMaxWidth, std::max(0.0F, w - 2 * kMargin)),
            std::min(full, std::max(kMinHeight, contentHeight_))};
}

bool AdInspector::InterceptKey(engine::Key key, bool down) {
    if (key != engine::Key::F2) return false;
    // The toggle happens on the press, but the release is consumed too, so the game never sees
    // half of an F2 stroke.
    if (down) SetOpen(!open_);
    return true;
}

// Decides whether an event is the panel's or the game's, and queues the panel's for BeginFrame.
// Returning true keeps the event from the game.
bool AdInspector::InterceptPointer(const engine::PointerInput& e) {
    using Kind = engine::PointerInput::Kind;
    const bool primary = e.button == 0;
    if (!open_) {
        // A press that began on the panel ends on it, also when F2 closed it in between.
        if (pressOnPanel_ && primary && e.kind == Kind::Up) {
            pressOnPanel_ = false;
            return true;
        }
        return false;
    }
    const bool inside = PanelRect().Contains(e.position);
    // Position alone decides for events that no branch below covers, such as a press of another
    // button.
    bool mine = inside;
    if (e.kind == Kind::Down && primary) {
        if (inside)
            pressOnPanel_ = true;
        else
            gamePress_ = true;
    } else if (e.kind == Kind::Up && primary) {
        // A release belongs to whoever had the press, wherever it happens.
        mine = pressOnPanel_;
        // Cleared only after ownership was read above. A press that began on the game and ends
        // over the panel therefore goes to the game, which would otherwise miss its release.
        pressOnPanel_ = gamePress_ = false;
    } else if (e.kind == Kind::Move) {
        // A drag of the game's (aiming the bow) goes on over the panel.
        mine = pressOnPanel_ || (inside && !gamePress_);
    }
    if (mine) captured_.push_back(e);
    return mine;
}

// Refreshes the ad state on each call, and the events and catalogue when asked or when half a
// second has passed. After a full capture at 10.0, a call at 10.3 skips them and one at 10.5 takes
// them.
void AdInspector::Capture(bool full) {
    CaptureAds(engine_, snapshot_);
    if (full || snapshot_.now - lastFullCapture_ >= kFullCaptureSeconds) {
        lastFullCapture_ = snapshot_.now;
        CaptureEvents(engine_, snapshot_);
        CaptureCatalogue(snapshot_);
    }
}

void AdInspector::BeginFrame() {
    if (!open_) return;
    if (input_) input_->Poll();  // this frame's events are in before they are handled
    std::vector<engine::PointerInput> events;
    // The swap empties the queue, so an event is handled in one pass only. The local list also
    // stays intact if a click closes the panel, as SetOpen clears captured_ while the pass is
    // still running.
    events.swap(captured_);
    Capture(false);
    gui_.BeginPass(events, nullptr);
    Ui ui(*this, nullptr, PanelRect());
    // Reset before the layout, so that afterwards it tells whether a click in this pass did
    // something.
    acted_ = false;
    Layout(ui);
    // open_ is tested again because the close button may have shut the panel during the layout.
    if (open_ && acted_) Capture(true);  // what an action changed shows in this frame
}

void AdInspector::Draw(engine::Painter& painter) {
    if (!open_) return;
    // The empty event list means no button reports a click here, so actions run from BeginFrame's
    // pass and not while drawing.
    gui_.BeginPass({}, &painter);
    Ui ui(*this, &painter, PanelRect());
    Layout(ui);
}

std::optional<Rect> AdInspector::ControlRect(const std::string& name) const {
    // Returns nothing for a control the latest pass did not lay out, such as one on another page,
    // or any control while the panel is closed.
    for (const Control& c : controls_)
        if (c.name == name) return c.rect;
    return std::nullopt;
}

// --- layout ---------------------------------------------------------------------------------

void AdInspector::Layout(Ui& ui) {
    // Lays out the title bar, the tabs and the current page. Clicks on a tab or on the close
    // button are held until the end, so the whole pass works on one page.
    const Rect panel = ui.panel();
    ui.Fill(panel, kPanel);
    ui.Fill({panel.x, panel.y, panel.width, 28}, kBar);
    ui.Text(ui.x0, panel.y + 5, 200, "AD INSPECTOR", kAccent, true, 14);
    char status[96];
    std::snprintf(status, sizeof status, "live  t=%.1f s  %s  F2 closes", snapshot_.now,
                  snapshot_.testMode ? "test ids" : "release ids");
    ui.Text(ui.x0 + 130, panel.y + 6, panel.width - 200, status, kDim);
    bool close = ui.Button("close", {panel.xMax() - 34, panel.y + 3, 28, 22}, "X");
    ui.y = panel.y + 34;

    // Tabs: as many per row as fit.
    const float tabW = std::min(104.0F, (ui.width - 6 * 4) / 7);
    float x = ui.x0;
    std::optional<Page> chosen;
    // The seven tabs share one row with gaps of 4 and shrink when the panel is narrow: a content
    // width of 760 keeps them at 104, while 500 gives (500 - 24) / 7 = 68.
    for (int i = 0; i < 7; ++i) {
        if (ui.Button(std::string("tab:") + kPageNames[i], {x, ui.y, tabW, 22}, kPageNames[i],
                      static_cast<int>(page_) == i))
            chosen = static_cast<Page>(i);
        x += tabW + 4;
    }
    ui.y += 30;

    switch (page_) {
        case Page::Overview:
            LayoutOverview(ui);
            break;
        case Page::Banner:
            LayoutSlot(ui, Slot::Banner);
            break;
        case Page::Banner2:
            LayoutSlot(ui, Slot::Banner2);
            break;
        case Page::Interstitial:
            LayoutSlot(ui, Slot::Interstitial);
            break;
        case Page::Rewarded:
            LayoutSlot(ui, Slot::Rewarded);
            break;
        case Page::Analytics:
            LayoutAnalytics(ui);
            break;
        case Page::SelfAds:
            LayoutSelfAds(ui);
            break;
    }
    // PanelRect reads this for the next pass, so the height measured in BeginFrame sizes the panel
    // that Draw paints in the same frame.
    contentHeight_ = ui.y + kPad - panel.y;
    // The page changes only after it has been laid out; Draw then shows the new one in the same
    // frame. The catalogue goes back to its first row.
    if (chosen) {
        acted_ = true;  // the new page shows fresh figures at once
        page_ = *chosen;
        catalogueRow_ = 0;
    }
    // Closing comes last because it empties the control and line lists that the layout has been
    // filling.
    if (close) SetOpen(false);
}

// Shows the consent state and one row for each slot's manager. The reset buttons sit above the
// table, but their clicks wait until the table is done.
void AdInspector::LayoutOverview(Ui& ui) {
    const ConsentSnapshot& c = snapshot_.consent;
    ui.Line("Consent", kAccent, true);
    if (!c.bootstrap) ui.Line("The ad bootstrap (AdMgr) has not started.", kWarn);
    // The answer is optional: an empty one means not asked, which is different from an answer of
    // false.
    const char* eea = !c.eeaAnswer ? "not asked" : *c.eeaAnswer ? "in the EEA" : "outside the EEA";
    ui.Pairs({{"SureEU", Flag(c.sureEU)}, {"EU", Flag(c.eu)}, {"accepted", Flag(c.accepted)}}, 180);
    ui.Pairs({{"terms accepted", Flag(c.termsAccepted)}, {"EEA answer", eea}}, 180);
    ui.Pairs({{"RemoveAds", Flag(c.removeAds)}}, 180);
    int act = ui.Buttons(
        {{"reset-consent", "Reset consent"}, {"reset-removeads", "Reset remove-ads"}}, 150);
    ui.Rule();
    ui.Line("Managers", kAccent, true);
    // The column offsets, the headings and the cells below are matched by index, so a new column
    // needs an entry in each, and the loop bounds of 8 must follow.
    const float cols[] = {0, 110, 200, 290, 390, 470, 550, 640};
    const char* heads[] = {"slot", "IsInited", "pending", "remove-ads",
                           "npa",  "loaded",   "showing", "on screen"};
    for (int i = 0; i < 8; ++i)
        ui.Text(ui.x0 + cols[i], ui.y, 100, heads[i], kDim);
    ui.y += kLine;
    for (Slot slot : kSlots) {
        const SlotSnapshot& s = snapshot_[slot];
        // A slot without a manager still gets its row, so the table keeps its order.
        if (!s.present) {
            ui.Text(ui.x0, ui.y, 100, SlotName(slot));
            ui.Text(ui.x0 + cols[1], ui.y, 300, "no manager yet", kDim);
            ui.y += kLine;
            continue;
        }
        const std::string cells[] = {SlotName(slot),
                                     Flag(s.isInited),
                                     ToString(s.trigger),
                                     Flag(s.removeAds),
                                     s.npa,
                                     Flag(s.loaded),
                                     Flag(s.showing),
                                     s.curShowed ? "#" + std::to_string(*s.curShowed) : "-"};
        // Column 1 is IsInited; a false there is the one cell shown in the warning colour.
        for (int i = 0; i < 8; ++i)
            ui.Text(ui.x0 + cols[i], ui.y, 100, cells[i], i == 1 && !s.isInited ? kWarn : kText);
        ui.y += kLine;
    }
    if (act == 0) ResetConsent();
    if (act == 1) ResetRemoveAds();
}

// Shows one slot: its manager, its action buttons, its chain and then a block for each unit. With
// no manager it returns before the buttons, so slot:request and its neighbours are not in the
// control list.
void AdInspector::LayoutSlot(Ui& ui, Slot slot) {
    const SlotSnapshot& s = snapshot_[slot];
    ui.Line(std::string(SlotName(slot)) + " slot", kAccent, true);
    if (!s.present) {
        ui.Line("No manager yet: the ad bootstrap makes it in AdMgr::Init.", kWarn);
        return;
    }
    ui.Pairs({{"IsInited", Flag(s.isInited)},
              {"pending", ToString(s.trigger)},
              {"remove-ads", Flag(s.removeAds)},
              {"npa", s.npa}},
             150);
    ui.Pairs({{"loaded", Flag(s.loaded)},
              {"showing", Flag(s.showing)},
              {"on screen", s.curShowed ? "#" + std::to_string(*s.curShowed) : "-"},
              {"ADPos", s.adPos}},
             150);
    ui.Pairs({{"cool-down", s.coolDown}}, 400);
    const int act =
        ui.Buttons({{"slot:request", "Request"}, {"slot:show", "Show"}, {"slot:hide", "Hide"}}, 90);
    // The chain, head first.
    std::string chain = "Chain: ";
    // Two units give, for example, "Chain: #0 network  ->  #1 self-ad". The first unit is
    // recognised by its address, so the loop variable must remain a reference.
    for (const UnitSnapshot& u : s.units) {
        if (&u != &s.units.front()) chain += "  ->  ";
        chain += "#" + std::to_string(u.index) + (u.selfAd ? " self-ad" : " network");
    }
    if (s.units.empty()) chain += "(no units)";
    ui.Line(chain, kText, true);
    ui.Rule();

    struct Forcing {
        int index;
        ForcedAnswer answer;
    };
    // Holds the clicked answer until the loop is over. Force captures the ads again into
    // snapshot_, which owns the units being walked here, so calling it inside the loop could leave
    // the iteration on replaced elements.
    std::optional<Forcing> force;
    for (const UnitSnapshot& u : s.units) {
        const std::string head = "#" + std::to_string(u.index) + "  " +
                                 (u.selfAd ? "self-ad" : "network") + "  " + u.adUnitId;
        ui.Text(ui.x0, ui.y, ui.width - 300, head, u.selfAd ? kAccent : kText, true);
        // Self-ads get no forcing buttons, in line with Force, which skips them.
        if (!u.selfAd) {
            static const std::pair<const char*, ForcedAnswer> kAnswers[] = {
                {"fill", ForcedAnswer::Fill},
                {"nofill", ForcedAnswer::NoFill},
                {"error", ForcedAnswer::NetworkError},
                {"timeout", ForcedAnswer::TimeOut}};
            static const char* kCaptions[] = {"Fill", "No fill", "Error", "Time-out"};
            // Four buttons at a step of 66 take the last 264 pixels of the row. The heading above
            // is limited to the width less 300, so the two do not overlap.
            float bx = ui.x0 + ui.width - 4 * 66;
            for (int i = 0; i < 4; ++i) {
                // The name carries the unit's own index, as in "unit:0:nofill", and the same index
                // is handed to Force.
                const std::string name =
                    "unit:" + std::to_string(u.index) + ":" + kAnswers[i].first;
                if (ui.Button(name, {bx, ui.y - 1, 62, 19}, kCaptions[i]))
                    force = Forcing{u.index, kAnswers[i].second};
                bx += 66;
            }
        }
        ui.y += kLine + 2;
        float x = ui.x0 + 16;
        x += ui.Text(x, ui.y, 140, "AdState", kDim) + 5;
        ui.Text(x, ui.y, 180, ToString(u.adState), StateColor(u.adState));
        ui.Text(ui.x0 + 230, ui.y, 60, "load", kDim);
        ui.Text(ui.x0 + 265, ui.y, 160, ToString(u.loadState), StateColor(u.loadState));
        std::string last = "last report: ";
        // A unit that has not reported yet has no age to show. Otherwise the age is the difference
        // between the snapshot's time and the report's time.
        if (u.lastReport)
            last += std::string(ToString(*u.lastReport)) + ", " +
                    Seconds(snapshot_.now - u.lastReportTime) + " ago";
        else
            last += "none";
        ui.Text(ui.x0 + 420, ui.y, ui.width - 420, last, kText);
        ui.y += kLine;
        std::string detail = "cool-down " + u.coolDown + "    next " +
                             (u.next ? "#" + std::to_string(*u.next) : std::string("-")) +
                             "    npa " + Flag(u.npa);
        ui.Text(ui.x0 + 16, ui.y, ui.width - 16, detail, kDim);
        ui.y += kLine;
        std::string model = "sandbox: " + u.fillModel;
        if (!u.forced.empty()) {
            model += "    forced next:";
            for (const std::string& f : u.forced)
                model += " " + f;
        }
        ui.Text(ui.x0 + 16, ui.y, ui.width - 16, model, u.forced.empty() ? kDim : kWarn);
        ui.y += kLine;
        ui.Rule();
    }
    // The clicks are carried out here, once nothing reads the units any more.
    if (act == 0) Request(slot);
    if (act == 1) Show(slot);
    if (act == 2) Hide(slot);
    if (force) Force(slot, force->index, force->answer);
}

// Lists the captured events in reverse, from the back of the list to its front. An event without a
// wall time is shown as waiting.
void AdInspector::LayoutAnalytics(Ui& ui) {
    ui.Line("Last " + std::to_string(InspectorSnapshot::kEvents) + " analytics events", kAccent,
            true);
    if (snapshot_.eventsWaiting > 0)
        ui.Line(std::to_string(snapshot_.eventsWaiting) +
                    " held back until the app-services check has finished (shown as waiting)",
                kWarn);
    if (snapshot_.events.empty()) ui.Line("No events yet.", kDim);
    // Event times are wall-clock times, so their age is measured against the wall clock and not
    // against snapshot_.now.
    std::time_t wallNow = std::time(nullptr);
    for (auto it = snapshot_.events.rbegin(); it != snapshot_.events.rend(); ++it) {
        std::string when = "waiting";
        // std::time gives whole seconds, so an event stamped 100.7 can be compared with 100; the
        // lower bound turns that -0.7 into 0.
        if (it->wallTime)
            when = Clock(*it->wallTime) + "  " +
                   Seconds(std::max(0.0, static_cast<double>(wallNow) - *it->wallTime)) + " ago";
        ui.Text(ui.x0, ui.y, 170, when, it->wallTime ? kDim : kWarn);
        ui.Text(ui.x0 + 175, ui.y, ui.width - 175, it->name);
        ui.y += kLine;
    }
}

// Shows the catalogue's totals and one page of its games, 18 at a time.
void AdInspector::LayoutSelfAds(Ui& ui) {
    const CatalogueSnapshot& c = snapshot_.catalogue;
    ui.Line("Self-ads catalogue", kAccent, true);
    if (!c.present) {
        ui.Line("The self-ads manager has not started.", kWarn);
        return;
    }
    // A negative version is shown as "none".
    auto version = [](int32_t v) { return v < 0 ? std::string("none") : std::to_string(v); };
    ui.Pairs({{"local version", version(c.localVersion)},
              {"games", std::to_string(c.localGames)},
              {"remote version", version(c.remoteVersion)},
              {"games", std::to_string(c.remoteGames)}},
             150);
    char total[48];
    std::snprintf(total, sizeof total, "%g", static_cast<double>(c.totalWeight));
    ui.Pairs({{"total weight", total}}, 300);
    const int games = static_cast<int>(c.games.size());
    // The catalogue can shrink between captures, so the first row is pulled back into range. With
    // no games both bounds are 0, and the table stays empty.
    catalogueRow_ = std::clamp(catalogueRow_, 0, std::max(0, games - 1));
    // One past the last row shown: with 40 games and a first row of 36 it is 40, not 54.
    const int last = std::min(games, catalogueRow_ + kGamesPerPage);
    int page = -1;
    if (games > kGamesPerPage) {
        page = ui.Buttons({{"page:prev", "< Prev"}, {"page:next", "Next >"}}, 80);
        // Steps back over the button row to write the range beside it, then forward again. The 28
        // must equal what Buttons adds for its default height.
        ui.y -= 28;
        ui.Text(ui.x0 + 180, ui.y + 3, 300,
                "games " + std::to_string(catalogueRow_ + 1) + "-" + std::to_string(last) + " of " +
                    std::to_string(games),
                kDim);
        ui.y += 28;
    }
    const float cols[] = {0, 150, 390, 450, 560, 630, 690};
    const char* heads[] = {"name", "package", "weight", "range", "source", "icon", "image"};
    for (int i = 0; i < 7; ++i)
        ui.Text(ui.x0 + cols[i], ui.y, 140, heads[i], kDim);
    ui.y += kLine;
    for (int i = catalogueRow_; i < last; ++i) {
        const GameSnapshot& g = c.games[static_cast<size_t>(i)];
        char weight[24], range[48];
        std::snprintf(weight, sizeof weight, "%g", static_cast<double>(g.weight));
        // The range includes its start and excludes its end, as the brackets show.
        std::snprintf(range, sizeof range, "[%g, %g)", static_cast<double>(g.weightStart),
                      static_cast<double>(g.weightEnd));
        ui.Text(ui.x0 + cols[0], ui.y, 145, g.name);
        ui.Text(ui.x0 + cols[1], ui.y, 235, g.package, kDim);
        ui.Text(ui.x0 + cols[2], ui.y, 60, weight);
        ui.Text(ui.x0 + cols[3], ui.y, 110, range);
        ui.Text(ui.x0 + cols[4], ui.y, 70, g.remote ? "remote" : "local");
        ui.Text(ui.x0 + cols[5], ui.y, 60, g.iconPresent ? "present" : "missing",
                g.iconPresent ? kGood : kBad);
        ui.Text(ui.x0 + cols[6], ui.y, 70, g.imagePresent ? "present" : "missing",
                g.imagePresent ? kGood : kBad);
        ui.y += kLine;
    }
    // The page turns after the rows are laid out, and Draw shows the new rows in the same frame.
    // With 40 games, Next goes from 0 to 18 to 36 and then stays, since 54 is past the end; Prev
    // stops at 0.
    if (page == 0) catalogueRow_ = std::max(0, catalogueRow_ - kGamesPerPage);
    if (page == 1 && catalogueRow_ + kGamesPerPage < games) catalogueRow_ += kGamesPerPage;
}

// --- actions --------------------------------------------------------------------------------

namespace {
// Logs the action before looking for the bootstrap, so the click leaves a trace even when nothing
// can be done. Callers must treat null as nothing to do.
AdMgr* Bootstrap(const char* action, Slot slot) {
    engine::Log::Info(std::string("Inspector: ") + action + " " + SlotName(slot));
    AdMgr* mgr = AdMgr::Existing();
    if (!mgr) engine::Log::Warning("Inspector: no ad bootstrap yet; nothing to do");
    return mgr;
}
}  // namespace

void AdInspector::Request(Slot slot) {
    acted_ = true;
    if (AdMgr* mgr = Bootstrap("RequestAd", slot))
        if (auto* m = ManagerOf(*mgr, slot)) m->RequestAd();
}

void AdInspector::Show(Slot slot) {
    acted_ = true;
    AdMgr* mgr = Bootstrap("Show", slot);
    if (!mgr) return;
    // Showing goes through AdMgr's own calls for each kind of slot instead of the slot's manager.
    // The callbacks only log, so the follow-up or reward can be seen without changing the game.
    switch (slot) {
        case Slot::Banner:
            mgr->ShowBanner(kPlacement);
            break;
        case Slot::Banner2:
            mgr->ShowBanner_2(kPlacement);
            break;
        case Slot::Interstitial:
            mgr->ShowInterstitial(
                kPlacement, [] { engine::Log::Info("Inspector: interstitial follow-up ran"); },
                true, 0);
            break;
        case Slot::Rewarded:
            mgr->ShowReward([] { engine::Log::Info("Inspector: reward earned"); }, kPlacement,
                            [] { engine::Log::Info("Inspector: rewarded ad closed early"); }, "");
            break;
    }
}

void AdInspector::Hide(Slot slot) {
    acted_ = true;
    AdMgr* mgr = Bootstrap("Hide", slot);
    if (!mgr) return;
    // The two banners are hidden through AdMgr, the other slots through their manager, and a slot
    // without one is left alone.
    if (slot == Slot::Banner)
        mgr->HideBanner();
    else if (slot == Slot::Banner2)
        mgr->HideBanner_2();
    else if (auto* m = ManagerOf(*mgr, slot))
        m->HideAd();
}

// Looks the unit up in the latest snapshot and queues the answer under its AdUnitId. An unknown
// index, or the index of a self-ad, gives a warning and false.
bool AdInspector::Force(Slot slot, int index, ForcedAnswer answer) {
    acted_ = true;
    for (const UnitSnapshot& u : snapshot_[slot].units) {
        if (u.index != index || u.selfAd) continue;
        engine::Log::Info(std::string("Inspector: force next answer ") + AnswerName(answer) + ", " +
                          SlotName(slot) + " #" + std::to_string(index) +
                          ", AdUnitId: " + u.adUnitId);
        platform::adnet::Sandbox::ForceNextAnswer(u.adUnitId, answer);
        // Captured again at once so that the forced answer is visible to the caller. The return
        // must follow directly, because the capture may replace the units this loop is walking.
        CaptureAds(engine_, snapshot_);
        return true;
    }
    engine::Log::Warning("Inspector: " + std::string(SlotName(slot)) + " has no network unit #" +
                         std::to_string(index));
    return false;
}

void AdInspector::ResetConsent() {
    acted_ = true;
    engine::Log::Info("Inspector: reset consent");
    // The bootstrap's part is skipped when there is none yet, but the stored consent and the terms
    // acceptance are reset either way.
    if (AdMgr* mgr = AdMgr::Existing()) mgr->ResetConsent();
    SdkGDPRConsentDialog::ResetStored();
    TermsOfServiceDialog::SetIsTermsOfServiceAccepted(false);
}

void AdInspector::ResetRemoveAds() {
    acted_ = true;
    engine::Log::Info("Inspector: reset remove-ads");
    // Without a bootstrap only the log line is written.
    if (AdMgr* mgr = AdMgr::Existing()) mgr->ResetRemoveAds();
}

}  // namespace inspector
