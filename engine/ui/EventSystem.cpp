/*
 * Turns queued pointer input into down, up and click calls on UI objects. Process filters the
 * events, Down raycasts and picks the object that owns the press, and Up finishes that press. The
 * two halves share data_, which handlers receive by reference and which lasts between Process
 * calls, so a press may end in a later batch than it began.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// Handlers of type H on an object: components implementing H, behaviours only while enabled.
template <class H>
std::vector<std::pair<Component*, H*>> HandlersOn(GameObject& go) {
    std::vector<std::pair<Component*, H*>> out;
    if (!go.activeInHierarchy()) return out;
    for (const auto& c : go.components()) {
        auto* h = dynamic_cast<H*>(c.get());
        if (!h) continue;
        // A component that is not a Behaviour has no enabled state and counts whenever its object
        // is active.
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
        out.emplace_back(c.get(), h);
    }
    return out;
}

bool Within(const GameObject& o, const GameObject& top) {
    for (const GameObject* p = &o; p; p = p->parentObject())
        if (p == &top) return true;
    return false;
}

template <class H>
GameObject* HandlerUp(GameObject* from) {
    // The search includes the starting object and passes over objects whose handlers are all
    // disabled.
    for (GameObject* o = from; o; o = o->parentObject())
        if (!HandlersOn<H>(*o).empty()) return o;
    return nullptr;
}

template <class H, class Fn>
void Execute(Engine& engine, GameObject* target, const char* what, Fn&& fn) {
    if (!target) return;
    for (auto [component, handler] : HandlersOn<H>(*target)) {
        Ref<Component> alive(component);
        if (!alive) continue;
        // The init-capture copies the handler pointer because C++17 lambdas can't capture a
        // structured binding by name.
        engine.Guard(*component, what, [&, h = handler] { fn(*h); });
    }
}

}  // namespace

EventSystem* EventSystem::current() {
    UISystem* ui = UISystem::current();
    return ui ? &ui->eventSystem() : nullptr;
}

GameObject* EventSystem::Raycast(Vec2 screen) const {
    std::vector<Canvas*> roots;
    // Nested canvases are left out because their graphics are collected through the root's
    // children.
    for (Canvas* c : engine_.FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && c->isRootCanvas() && c->rectTransform()) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->DrawsBefore(*b); });
    // Under a modal layer only the modal hold's own objects take a press.
    const InputSystem* input = InputSystem::current();
    const std::optional<Layer> modal = input ? input->modalLayer() : std::nullopt;
    const GameObject* own = input ? input->modalOwn() : nullptr;
    // The list is sorted back to front, so walking it in reverse lets the frontmost hit win.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        Canvas* canvas = *it;
        const bool under = modal && canvas->layer() < *modal;
        // Layer is the first sort key, so every canvas still to come is under the modal layer too.
        if (under && !own) break;
        const Mat4 toScreen = canvas->CanvasToScreen();
        auto graphics = canvas->gameObject().GetComponentsInChildren<Graphic>();
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            Graphic* graphic = *g;
            if (!graphic->raycastTarget() || !graphic->isActiveAndEnabled()) continue;
            if (under && !Within(graphic->gameObject(), *own)) continue;
            if (graphic->ContainsScreenPoint(screen,
                                             toScreen * graphic->transform().localToWorldMatrix()))
                return &graphic->gameObject();
        }
    }
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject() const {
    auto* input = InputSystem::current();
    return input && Raycast(input->pointerPosition()) != nullptr;
}

void EventSystem::Down(Vec2 p) {
    GameObject* hit = Raycast(p);
    data_ = PointerEventData{};
    data_.position = p;
    data_.pressPosition = p;
    data_.pointerCurrentRaycast = hit;
    pressing_ = true;
    GameObject* press = HandlerUp<IPointerDownHandler>(hit);
    if (press) {
        data_.pointerPress = press;
        Execute<IPointerDownHandler>(engine_, press, "OnPointerDown",
                                     [this](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    } else {
        // Without a down handler the click handler owns the press, so an object that only handles
        // clicks still gets them.
        data_.pointerPress = HandlerUp<IPointerClickHandler>(hit);
    }
}

void EventSystem::Up(Vec2 p) {
    if (!pressing_) return;
    // Cleared before any handler runs; a second release without a new press is ignored.
    pressing_ = false;
    data_.position = p;
    GameObject* hit = Raycast(p);
    data_.pointerCurrentRaycast = hit;
    GameObject* press = data_.pointerPress.get();
    Execute<IPointerUpHandler>(engine_, press, "OnPointerUp",
                               [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    press = data_.pointerPress.get();  // an up handler may have destroyed it
    // A click needs the release to resolve to the object that took the press. Pressing a button
    // and releasing on its label climbs from the label to the button and clicks, provided the
    // label has no click handler; releasing elsewhere gives only the up call.
    if (press && HandlerUp<IPointerClickHandler>(hit) == press)
        Execute<IPointerClickHandler>(engine_, press, "OnPointerClick",
                                      [this](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    data_.pointerPress = nullptr;
}

void EventSystem::Process(const std::vector<PointerInput>& events,
                          const std::function<bool(Vec2)>& takenAbove) {
    for (const PointerInput& e : events) {
        // Button 0 is the left one; moves pass as well, since the window pushes them with button
        // 0.
        if (e.button != 0) continue;
        switch (e.kind) {
            case PointerInput::Kind::Down:
                // An empty takenAbove means nothing is taken. The flag outlives this call so that
                // the release of a taken press is swallowed too, and that release clears it.
                skipping_ = takenAbove && takenAbove(e.position);
                if (!skipping_) Down(e.position);
                break;
            case PointerInput::Kind::Up:
                if (!skipping_) Up(e.position);
                skipping_ = false;
                break;
            case PointerInput::Kind::Move:
                // A move calls no handler; it only updates the position that handlers hold through
                // data_.
                data_.position = e.position;
                break;
        }
    }
}

}  // namespace engine
