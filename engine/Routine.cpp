/*
 * Transfers control into a nested routine and back to its parent on completion, keeping the
 * entry's leaf on the routine that runs next.
 */
#include "engine/Routine.h"

namespace engine {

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
    // Set before the child runs, because its own waits are recorded through this entry.
    cp.entry = parent.promise().entry;
    cp.continuation = parent;
    if (cp.entry) cp.entry->leaf = child;
    return child;
}

}  // namespace engine
