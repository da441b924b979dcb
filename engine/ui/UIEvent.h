// A list of listeners that a widget calls (a button's onClick, a toggle's onValueChanged).
// Listeners run in the order added; one that throws is logged and the others still run.
// Listeners may add or remove listeners while running; changes apply from the next call.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine {

template <class... Args>
class UIEvent {
  public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) {
        if (listener) listeners_.push_back(std::move(listener));
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        const std::vector<Listener> snapshot = listeners_;
        for (const Listener& l : snapshot) {
            try {
                l(args...);
            } catch (const std::exception& e) {
                Log::Error(std::string("UI listener threw: ") + e.what());
            } catch (...) {
                Log::Error("UI listener threw: unknown exception");
            }
        }
    }

  private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
