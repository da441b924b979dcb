// A component with an enabled flag and the frame callbacks. Game and SDK code derive from it.
//
// Frame order (see Engine::Frame): created (Awake, then OnEnable), Start before the first update,
// FixedUpdate for each accumulated fixed step (physics and trigger contacts follow each step),
// Update, timed calls, routines, LateUpdate, rendering, OnGUI, then the end of the frame where
// destroys and scene loads take effect.
//
// Creation rule: Awake runs when the behaviour's object is created if it is active in the
// hierarchy; for an object created inactive, Awake runs when it first becomes active. Awake runs
// whether or not the behaviour is enabled; OnEnable and Start only when it is enabled. A behaviour
// created during a frame gets Start at the beginning of the next frame, so it starts acting then.
//
// Overrides of the callbacks should be public so that the engine can tell which ones a type uses.
#pragma once

#include <string_view>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {

class Collider2D;

class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A trigger collider of this object started to overlap `other` (when `other` is a trigger too,
    // its object hears of this one as well). Sent after the physics step, also to disabled
    // behaviours, as long as the object is active.
    virtual void OnTriggerEnter2D(Collider2D& other) { (void)other; }

    // Starts a waiting routine on this behaviour; it runs at once up to its first wait. It ends
    // when it returns, when stopped, or when this object is destroyed or deactivated. Returns an
    // empty handle (and logs) when the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Timed calls of a method registered by name (TypeBuilder::Method), after `delay` seconds of
    // game time.
    void Invoke(std::string_view method, float delay);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

  protected:
    Behaviour() = default;

  private:
    friend class Engine;
    friend class GameObject;
    friend class SceneLoader;
    // Engine use: isActiveAndEnabled() has just changed. Bases that systems keep lists of
    // (ActiveList) join or leave them here, so that their subclasses need not do anything.
    virtual void ActiveAndEnabledChanged(bool now) { (void)now; }
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool activeAndEnabled_ = false;
    bool dying_ = false;
    bool inStartQueue_ = false;
    int routineCount_ = 0;
};

}  // namespace engine
