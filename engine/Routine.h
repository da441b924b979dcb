// Waiting routines: C++20 coroutines resumed by the engine's frame loop.
//
//   engine::Routine Glide(Ref<Transform> t) {
//       co_await engine::WaitSeconds(0.5F);   // game time: paused by a time scale of 0
//       co_await engine::NextFrame();
//       co_await engine::WaitRealSeconds(1);  // real time: runs on while paused
//       co_await engine::WaitUntil([&] { return done; });
//       co_await OtherRoutine();              // runs a nested routine to its end
//   }
//   StartRoutine(Glide(target));
//
// Routines resume after Update, in the order they were started. A routine is a coroutine frame
// owned by the engine once started; stopping it destroys the frame (and its locals).
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser's toolchain (Emscripten 3.1.6) ships the coroutine library under its older name.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/Object.h"

namespace engine {

class Behaviour;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// What a suspended routine waits for. Evaluated by the engine once per frame.
struct RoutineWait {
    enum class Kind { Frame, GameTime, RealTime, Until };
    Kind kind = Kind::Frame;
    uint64_t frame = 0;  // frame in which the routine suspended; never resumed in that frame
    double until = 0;    // for GameTime and RealTime
    std::function<bool()> predicate;
};

struct RoutineEntry;

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        RoutineEntry* entry = nullptr;
        Handle continuation;
        std::exception_ptr error;
#ifdef __EMSCRIPTEN__
        bool startedInline = false;  // being run by its parent's co_await, which sees its end
#endif

        Routine get_return_object() {
            return Routine(Handle::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept {
            return {};
        }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
#ifdef __EMSCRIPTEN__
            // Without WebAssembly's tail calls (not in every browser) a routine hands over to
            // the one that awaits it by an ordinary call (Routine.cpp).
            void await_suspend(Handle h) noexcept;
#else
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
#endif
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept {
            return {};
        }
        void return_void() {}
        void unhandled_exception() {
            error = std::current_exception();
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    explicit operator bool() const {
        return static_cast<bool>(h_);
    }

    // Awaiting a routine runs it inside the awaiting one; an error it throws comes out here.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
#ifdef __EMSCRIPTEN__
        bool await_suspend(Handle parent) noexcept;
#else
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
#endif
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    ChildAwaiter operator co_await() & noexcept {
        return {h_};
    }
    ChildAwaiter operator co_await() && noexcept {
        return {h_};
    }

    Handle release() {
        return std::exchange(h_, {});
    }

  private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// The engine's record of one started routine.
struct RoutineEntry {
    uint64_t id = 0;
    ObjectId owner;        // the behaviour it runs on
    Routine::Handle root;  // the started routine; owns the nested ones
    Routine::Handle leaf;  // the innermost routine, where it is suspended
    RoutineWait wait;
    bool running = false;
    bool stopped = false;
    bool done = false;
};

namespace detail {
// Records what the suspending routine waits for.
inline void SuspendRoutine(Routine::Handle h, RoutineWait wait) {
    if (RoutineEntry* e = h.promise().entry) {
        e->leaf = h;
        e->wait = std::move(wait);
    }
}
// Clock readings of the running engine.
uint64_t CurrentFrame();
double CurrentGameTime();
double CurrentRealTime();
}  // namespace detail

struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { detail::SuspendRoutine(h, std::move(wait)); }
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
inline WaitAwaiter NextFrame() {
    return {RoutineWait{RoutineWait::Kind::Frame, detail::CurrentFrame(), 0, {}}};
}
// Resumes once `seconds` of game (scaled) time have passed; at least one frame later.
inline WaitAwaiter WaitSeconds(double seconds) {
    return {RoutineWait{RoutineWait::Kind::GameTime,
                        detail::CurrentFrame(),
                        detail::CurrentGameTime() + seconds,
                        {}}};
}
// Resumes once `seconds` of real (unscaled) time have passed; at least one frame later.
inline WaitAwaiter WaitRealSeconds(double seconds) {
    return {RoutineWait{RoutineWait::Kind::RealTime,
                        detail::CurrentFrame(),
                        detail::CurrentRealTime() + seconds,
                        {}}};
}
// Resumes in the first frame, from the next one on, in which `predicate` answers true.
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {RoutineWait{RoutineWait::Kind::Until, detail::CurrentFrame(), 0, std::move(predicate)}};
}

}  // namespace engine
