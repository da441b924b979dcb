// Pointer and keyboard input. The window turns mouse and touch (SDL reports touches as the left
// mouse button) and keys into input events; tests and bots inject the same events with the
// Inject* functions. Events are taken in at the start of each frame, so a press injected between
// two frames is seen in the next one, exactly as a real press would be.
//
// Game code reads the state through `Input`: pointer position in screen pixels (origin at the
// top left, y down), button held / pressed this frame / released this frame, and keys. Esc is the
// platform's back key. The UI event system and the immediate-mode GUI read the frame's pointer
// events in order, so a press and release within one frame still make a click.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/render/Layer.h"

namespace engine {

class GameObject;

enum class Key {
    None = 0,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// One pointer event of a frame. Button 0 is the left button or a touch, 1 right, 2 middle.
struct PointerInput {
    enum class Kind { Down, Up, Move };
    Kind kind = Kind::Move;
    Vec2 position;  // screen pixels
    int button = 0;
};

// Takes events before the game sees them (a platform overlay, such as an ad, or a panel's back
// key). Called in Poll, in the order the events happened; an event it takes reaches neither
// Input, nor the UI, nor the immediate-mode GUI. Interceptors are asked from the top layer down:
// one under a modal layer is not asked, and a press on a canvas (or GUI control) of a higher
// layer than an interceptor's goes to the UI first. The release of a button or key the game
// holds is never offered, so a press that began before the overlay still ends for the game.
class InputInterceptor {
  public:
    virtual ~InputInterceptor() = default;
    // The layer the interceptor takes input as (it may change while it is installed).
    virtual Layer inputLayer() const = 0;
    virtual bool InterceptPointer(const PointerInput& e) = 0;
    virtual bool InterceptKey(Key key, bool down) = 0;
};

class InputSystem final : public Subsystem {
  public:
    static constexpr int kButtons = 3;

    InputSystem();
    ~InputSystem() override;

    // The input of the running engine, or null.
    static InputSystem* current() { return current_; }
    // The engine's input system, added when missing. Modules that read input call it from their
    // constructors, so input is always added before them.
    static InputSystem& Ensure(Engine& engine);

    // Where events come from besides injection (the window); called at the start of each frame.
    void SetEventSource(std::function<void(InputSystem&)> source) { source_ = std::move(source); }

    // Interceptors of one layer are asked in the order added; the caller keeps `interceptor`
    // alive until it removes it.
    void AddInterceptor(InputInterceptor& interceptor);
    void RemoveInterceptor(InputInterceptor& interceptor);

    // While held, `layer` is modal: nothing below it takes a press or a key, and banners are not
    // drawn. `own` (may be null) is the holder's own object tree, which takes presses even when
    // drawn on a lower layer (a game panel inside a game canvas). The holder releases it before
    // `own` goes away; holding again replaces its hold.
    void HoldModal(const void* holder, Layer layer, const GameObject* own = nullptr);
    void ReleaseModal(const void* holder);
    // The highest modal layer held, if any, and that hold's own object tree.
    std::optional<Layer> modalLayer() const;
    const GameObject* modalOwn() const;
    // A modal layer above `layer` is up.
    bool ModalAbove(Layer layer) const;
    // The layer of the UI (canvases, immediate-mode GUI) that would take a press at a screen
    // point, if any; set by the UI so that a press on a higher canvas passes interceptors by.
    void SetHitTest(std::function<std::optional<Layer>(Vec2)> hitTest) {
        hitTest_ = std::move(hitTest);
    }

    // Queues an event for the next frame (from the window or injected).
    void PushPointer(PointerInput e) { queue_.push_back({false, e, Key::None, false}); }
    void PushKey(Key key, bool down) { queue_.push_back({true, {}, key, down}); }

    // Takes in the queued events; runs once per frame whoever calls it first.
    void Poll();
    void BeginFrame() override { Poll(); }

    Vec2 pointerPosition() const { return position_; }
    bool ButtonHeld(int button) const;
    bool ButtonDown(int button) const;
    bool ButtonUp(int button) const;
    bool KeyHeld(Key k) const { return keys_[Index(k)].held; }
    bool KeyDown(Key k) const { return keys_[Index(k)].down; }
    bool KeyUp(Key k) const { return keys_[Index(k)].up; }
    // This frame's pointer events, in the order they happened.
    const std::vector<PointerInput>& pointerEvents() const { return frameEvents_; }

  private:
    struct Queued {
        bool isKey;
        PointerInput pointer;
        Key key;
        bool down;
    };
    struct State {
        bool held = false, down = false, up = false;
    };
    static size_t Index(Key k) {
        auto i = static_cast<size_t>(k);
        return i < static_cast<size_t>(Key::Count) ? i : 0;
    }

    struct Modal {
        const void* holder;
        Layer layer;
        const GameObject* own;
    };
    bool Intercepted(const Queued& q);
    const Modal* TopModal() const;

    static InputSystem* current_;
    std::function<void(InputSystem&)> source_;
    std::vector<InputInterceptor*> interceptors_;
    std::vector<InputInterceptor*> asking_;  // this event's, top layer first
    std::vector<Modal> modals_;
    std::function<std::optional<Layer>(Vec2)> hitTest_;
    std::vector<Queued> queue_;
    std::vector<PointerInput> frameEvents_;
    uint64_t polledFrame_ = 0;
    Vec2 position_{};
    std::array<State, kButtons> buttons_{};
    std::array<State, static_cast<size_t>(Key::Count)> keys_{};
};

// The running engine's input, as game code reads it. Without an input system everything reads as
// released and injections are logged and dropped.
namespace Input {
Vec2 mousePosition();
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
bool GetKey(Key key);
bool GetKeyDown(Key key);
bool GetKeyUp(Key key);

void InjectPointerDown(Vec2 screen, int button = 0);
void InjectPointerMove(Vec2 screen);
void InjectPointerUp(Vec2 screen, int button = 0);
// Down and up at one point, both in the next frame.
void InjectClick(Vec2 screen);
void InjectKeyDown(Key key);
void InjectKeyUp(Key key);
// Down and up, both in the next frame.
void InjectKeyPress(Key key);
// Where injected pointer events go instead of the queue: the browser build sends them through
// the page, as DOM events on the game's canvas, so that they take a person's way in. Empty: the
// queue.
void SetPointerInjectionRoute(std::function<void(const PointerInput&)> route);
}  // namespace Input

}  // namespace engine
