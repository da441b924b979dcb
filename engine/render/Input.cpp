/*
 * Queues pointer and key events and turns them, once per frame, into the held, down and up state
 * that game code reads. Poll first lets the event source fill the queue, then passes each event in
 * order through Intercepted and applies those not taken to the button and key states and the
 * frame's pointer list. Modal holds and the UI hit test decide which interceptors are asked. The
 * functions in Input work on whichever system is current.
 */
#include "engine/render/Input.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

InputSystem* InputSystem::current_ = nullptr;

InputSystem::InputSystem() {
    current_ = this;
}

InputSystem::~InputSystem() {
    // A system made after this one has already replaced it as current and must stay so.
    if (current_ == this) current_ = nullptr;
}

InputSystem& InputSystem::Ensure(Engine& engine) {
    if (auto* existing = engine.subsystem<InputSystem>()) return *existing;
    return engine.AddSubsystem(std::make_unique<InputSystem>());
}

bool InputSystem::ButtonHeld(int button) const {
    return button >= 0 && button < kButtons && buttons_[static_cast<size_t>(button)].held;
}
bool InputSystem::ButtonDown(int button) const {
    return button >= 0 && button < kButtons && buttons_[static_cast<size_t>(button)].down;
}
bool InputSystem::ButtonUp(int button) const {
    return button >= 0 && button < kButtons && buttons_[static_cast<size_t>(button)].up;
}

void InputSystem::AddInterceptor(InputInterceptor& interceptor) {
    // Adding again moves the interceptor to the end instead of having it asked twice per event.
    RemoveInterceptor(interceptor);
    interceptors_.push_back(&interceptor);
}

void InputSystem::RemoveInterceptor(InputInterceptor& interceptor) {
    std::erase(interceptors_, &interceptor);
}

void InputSystem::HoldModal(const void* holder, Layer layer, const GameObject* own) {
    // The renewed hold goes to the end of the list, so it also comes out on top of other holds on
    // its layer.
    ReleaseModal(holder);
    modals_.push_back({holder, layer, own});
}

void InputSystem::ReleaseModal(const void* holder) {
    std::erase_if(modals_, [holder](const Modal& m) { return m.holder == holder; });
}

const InputSystem::Modal* InputSystem::TopModal() const {
    const Modal* top = nullptr;
    // The later of two holds on one layer is the one on top.
    for (const Modal& m : modals_)
        if (!top || m.layer >= top->layer) top = &m;
    return top;
}

std::optional<Layer> InputSystem::modalLayer() const {
    const Modal* top = TopModal();
    return top ? std::optional<Layer>(top->layer) : std::nullopt;
}

const GameObject* InputSystem::modalOwn() const {
    const Modal* top = TopModal();
    return top ? top->own : nullptr;
}

bool InputSystem::ModalAbove(Layer layer) const {
    std::optional<Layer> m = modalLayer();
    return m && *m > layer;
}

bool InputSystem::Intercepted(const Queued& q) {
    // Read anew for each event, so a hold taken or released while one event is handled already
    // applies to the next in the same Poll.
    const std::optional<Layer> modal = modalLayer();
    // Top layer first; within a layer, in the order added.
    asking_.clear();
    for (InputInterceptor* i : interceptors_)
        if (!modal || i->inputLayer() >= *modal) asking_.push_back(i);
    std::stable_sort(asking_.begin(), asking_.end(),
                     [](const InputInterceptor* a, const InputInterceptor* b) {
                         return a->inputLayer() > b->inputLayer();
                     });
    if (q.isKey) {
        // The states are updated event by event, so a key pressed and released in one frame is
        // already held here and its release goes to the game.
        if (!q.down && keys_[Index(q.key)].held) return false;
        for (InputInterceptor* i : asking_)
            if (i->InterceptKey(q.key, q.down)) return true;
        // The back key belongs to the top modal layer: above the game's own panels (which read
        // it through Input), the game below must not see it even when the layer leaves it.
        return q.key == Key::Escape && modal && *modal > Layer::GamePanel;
    }
    const PointerInput& p = q.pointer;
    if (p.kind == PointerInput::Kind::Up && ButtonHeld(p.button)) return false;
    std::optional<Layer> ui;
    if (p.kind == PointerInput::Kind::Down && hitTest_) ui = hitTest_(p.position);
    for (InputInterceptor* i : asking_) {
        // The list runs from the top down, so once the UI lies higher than one interceptor it lies
        // higher than the rest too. With a Dialog canvas under the press, a FullScreenAd
        // interceptor is passed by, while one on Dialog itself is asked first.
        if (ui && *ui > i->inputLayer()) return false;
        if (i->InterceptPointer(p)) return true;
    }
    return false;
}

void InputSystem::Poll() {
    Engine* engine = Engine::currentOrNull();
    // Without an engine there is no frame count, and every call counts as a new frame.
    uint64_t frame = engine ? engine->time().frameCount : polledFrame_ + 1;
    if (frame == polledFrame_) return;
    polledFrame_ = frame;

    if (source_) source_(*this);
    frameEvents_.clear();
    // The down and up flags last one frame; held carries over.
    for (auto& b : buttons_)
        b.down = b.up = false;
    for (auto& k : keys_)
        k.down = k.up = false;

    for (const Queued& q : queue_) {
        if (Intercepted(q)) continue;
        if (q.isKey) {
            State& s = keys_[Index(q.key)];
            // A repeated down while held sets no new edge, and an up whose press was intercepted
            // finds held false and sets none. Down then up in one frame leaves both flags set and
            // held false.
            if (q.down && !s.held) s.down = true;
            if (!q.down && s.held) s.up = true;
            s.held = q.down;
            continue;
        }
        const PointerInput& p = q.pointer;
        position_ = p.position;
        frameEvents_.push_back(p);
        // Moves and buttons outside 0 to 2 still update the position and the event list, but have
        // no state to change.
        if (p.kind == PointerInput::Kind::Move || p.button < 0 || p.button >= kButtons) continue;
        State& s = buttons_[static_cast<size_t>(p.button)];
        if (p.kind == PointerInput::Kind::Down) {
            if (!s.held) s.down = true;
            s.held = true;
        } else {
            if (s.held) s.up = true;
            s.held = false;
        }
    }
    queue_.clear();
}

namespace Input {

namespace {
InputSystem* Sys() {
    return InputSystem::current();
}
InputSystem* ForInjection() {
    InputSystem* s = InputSystem::current();
    if (!s) Log::Warning("Input: no input system is running; injected input dropped");
    return s;
}
std::function<void(const PointerInput&)>& Route() {
    static std::function<void(const PointerInput&)> route;
    return route;
}
void Inject(const PointerInput& e) {
    // A route takes the event even when no input system runs; keys don't pass through here and go
    // straight to the queue.
    if (Route()) {
        Route()(e);
        return;
    }
    if (auto* s = ForInjection()) s->PushPointer(e);
}
}  // namespace

Vec2 mousePosition() {
    return Sys() ? Sys()->pointerPosition() : Vec2{};
}
bool GetMouseButton(int button) {
    return Sys() && Sys()->ButtonHeld(button);
}
bool GetMouseButtonDown(int button) {
    return Sys() && Sys()->ButtonDown(button);
}
bool GetMouseButtonUp(int button) {
    return Sys() && Sys()->ButtonUp(button);
}
bool GetKey(Key key) {
    return Sys() && Sys()->KeyHeld(key);
}
bool GetKeyDown(Key key) {
    return Sys() && Sys()->KeyDown(key);
}
bool GetKeyUp(Key key) {
    return Sys() && Sys()->KeyUp(key);
}

void SetPointerInjectionRoute(std::function<void(const PointerInput&)> route) {
    Route() = std::move(route);
}

void InjectPointerDown(Vec2 screen, int button) {
    Inject({PointerInput::Kind::Down, screen, button});
}
void InjectPointerMove(Vec2 screen) {
    Inject({PointerInput::Kind::Move, screen, 0});
}
void InjectPointerUp(Vec2 screen, int button) {
    Inject({PointerInput::Kind::Up, screen, button});
}
void InjectClick(Vec2 screen) {
    InjectPointerDown(screen);
    InjectPointerUp(screen);
}
void InjectKeyDown(Key key) {
    if (auto* s = ForInjection()) s->PushKey(key, true);
}
void InjectKeyUp(Key key) {
    if (auto* s = ForInjection()) s->PushKey(key, false);
}
void InjectKeyPress(Key key) {
    InjectKeyDown(key);
    InjectKeyUp(key);
}

}  // namespace Input

}  // namespace engine
