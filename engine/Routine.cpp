#include "engine/Routine.h"

namespace engine {

#ifdef __EMSCRIPTEN__

// The parent goes on from here unless it is still inside its co_await (the child ended without
// waiting): then it sees the end there, and the stack does not grow with each child it awaits.
void Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (!p.continuation || p.startedInline) return;
    if (p.entry) p.entry->leaf = p.continuation;
    p.continuation.resume();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    cp.entry = parent.promise().entry;
    cp.continuation = parent;
    if (cp.entry) cp.entry->leaf = child;
    cp.startedInline = true;
    child.resume();
    cp.startedInline = false;
    if (!child.done()) return true;
    if (cp.entry) cp.entry->leaf = parent;
    return false;
}

#else

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.entry) p.entry->leaf = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    cp.entry = parent.promise().entry;
    cp.continuation = parent;
    if (cp.entry) cp.entry->leaf = child;
    return child;
}

#endif

}  // namespace engine
