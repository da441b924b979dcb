/*
 * Passes a behaviour's routines, timed calls and enabled changes on to the engine its object
 * belongs to, which does the actual work. An object without an engine is tolerated throughout:
 * requests do nothing and queries answer false, while StartRoutine also logs an error.
 */
#include "engine/Behaviour.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

namespace {
Engine* WorldOf(const Behaviour& b) {
    return b.gameObject().engine();
}
}  // namespace

void Behaviour::SetEnabled(bool enabled) {
    // Setting the same value again notifies nobody. Otherwise the flag is stored first, so the
    // engine already sees the new value, and it changes even without an engine.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (Engine* e = WorldOf(*this)) e->OnEnabledChanged(*this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    Engine* e = WorldOf(*this);
    if (!e) {
        Log::Error("StartRoutine: '" + name() + "' is not in the world");
        return {};
    }
    return e->StartRoutine(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    if (Engine* e = WorldOf(*this)) e->StopRoutine(handle);
}

void Behaviour::StopAllRoutines() {
    if (Engine* e = WorldOf(*this)) e->StopAllRoutines(*this);
}

void Behaviour::Invoke(std::string_view method, float delay) {
    if (Engine* e = WorldOf(*this)) e->Invoke(*this, method, delay);
}

void Behaviour::CancelInvoke(std::string_view method) {
    if (Engine* e = WorldOf(*this)) e->CancelInvoke(*this, method);
}

void Behaviour::CancelInvoke() {
    // nullopt in place of a name means calls of any method, not one in particular.
    if (Engine* e = WorldOf(*this)) e->CancelInvoke(*this, std::nullopt);
}

bool Behaviour::IsInvoking(std::string_view method) const {
    Engine* e = WorldOf(*this);
    return e && e->IsInvoking(*this, method);
}

bool Behaviour::IsInvoking() const {
    Engine* e = WorldOf(*this);
    return e && e->IsInvoking(*this, std::nullopt);
}

}  // namespace engine
