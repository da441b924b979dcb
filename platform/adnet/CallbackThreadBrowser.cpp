// The browser's form of CallbackThread: no thread, the tasks run in order as later turns of the
// page's event loop (a zero-delay timer), outside any frame, as a client library's thread would
// call back between two frames.
#include <emscripten.h>

#include "platform/adnet/CallbackThread.h"

namespace platform::adnet {

CallbackThread& CallbackThread::Instance() {
    static CallbackThread instance;
    return instance;
}

CallbackThread::CallbackThread() = default;

CallbackThread::~CallbackThread() = default;

void CallbackThread::Post(std::function<void()> task) {
    tasks_.Post(std::move(task));
    if (scheduled_) return;
    scheduled_ = true;
    emscripten_async_call(&CallbackThread::RunLater, this, 0);
}

void CallbackThread::RunLater(void* self) {
    auto* thread = static_cast<CallbackThread*>(self);
    thread->scheduled_ = false;
    thread->tasks_.RunPosted();
    // Tasks posted by those that ran wait for a turn of their own.
    if (thread->tasks_.pendingCount() > 0 && !thread->scheduled_) {
        thread->scheduled_ = true;
        emscripten_async_call(&CallbackThread::RunLater, thread, 0);
    }
}

void CallbackThread::Drain() {
    // Nothing runs beside the caller: running what was posted before the call is the wait.
    if (IsCurrent()) return;
    tasks_.RunPosted();
}

bool CallbackThread::IsCurrent() const {
    return tasks_.running();
}

}  // namespace platform::adnet
