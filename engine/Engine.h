// The engine runtime: the world of scene objects, the frame loop, time, routines, timed calls,
// scenes and the services every layer above reaches through it (resources, preference stores,
// application facts). One engine exists at a time; `Engine::current()` is it.
//
// Frame order (Frame):
//   1. time advances; subsystems' BeginFrame (input, finished web requests)
//   2. Start for behaviours that have not started (created in an earlier frame)
//   3. fixed steps accumulated from game time: FixedUpdate, then subsystems' FixedStep
//      (physics, then trigger contacts)
//   4. Update; subsystems' AfterUpdate (animation)
//   5. timed calls that are due; 6. routines that are ready
//   7. LateUpdate; subsystems' LateFrame
//   8. subsystems' Render (world, canvases), then OnGUI, then subsystems' Present
//   9. end of frame: destroys that are due, then a requested scene load; subsystems' EndFrame
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {

class Template;

// A part of the engine that takes part in the frame (renderer, physics, audio, input, web).
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    virtual void BeginFrame() {}
    virtual void FixedStep(double dt) { (void)dt; }
    virtual void AfterUpdate() {}
    virtual void LateFrame() {}
    virtual void Render() {}
    virtual void Present() {}
    virtual void EndFrame() {}
    // The engine is shutting down: release what the subsystem holds of the world.
    virtual void Shutdown() {}
};

struct EngineConfig {
    std::filesystem::path assetsDir;  // read-only assets (holds Resources/ and StreamingAssets/)
    std::filesystem::path dataDir;    // writable data folder; created when missing
    bool manualClock = false;         // tests: time moves only through Step/Advance
    // Who runs: the program that starts the engine names itself; the engine names no game.
    std::string productName;  // shown to people (window title, shared text)
    std::string identifier;   // the application package
    std::string version;
    std::string logFileName;  // the log in the data folder; none when empty
    int screenWidth = 1280;
    int screenHeight = 720;
    bool headless = true;
    bool logToFile = true;
    bool logToStderr = true;
};

class Engine {
  public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine. Aborts with a clear message when there is none.
    static Engine& current();
    static Engine* currentOrNull() { return current_; }

    // --- frame loop
    // One frame with the real clock's elapsed time (or the manual clock's last advance).
    void Frame();
    // Tests and tools: advance the manual clock by `dt` seconds and run one frame.
    void Step(double dt);
    // Runs frames of `dt` until `seconds` have passed (the last frame may be shorter).
    void Advance(double seconds, double dt = 1.0 / 60.0);
    bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    Clock& clock() { return *clock_; }
    // Real seconds since the engine started, read from the clock now.
    double realtimeSinceStartup() const { return clock_->Now() - startClock_; }

    // --- world
    // Top-level objects in hierarchy order (current scene first in creation order, then kept
    // ones in the order they were kept).
    std::vector<GameObject*> RootObjects() const;
    // First active object with this name, or null; a path ("Canvas/Panel") searches below an
    // active top-level object of the first name. Hidden objects are skipped.
    GameObject* Find(std::string_view nameOrPath) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& r : roots_)
            if (!r->hidden_ || includeInactive)
                if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& r : roots_) {
            auto part = r->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    // Deep copy of `original` (its objects, components and described fields; references that
    // point inside it point inside the copy). The copy is a top-level object of the current scene,
    // or a child of `parent`; it gets its callbacks at once (Awake) and starts next frame.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
    GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);
    GameObject& Instantiate(const Template& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);

    // Destroys an object (with its children) or a component at the end of this frame, or at the
    // end of the first frame at which `delay` seconds of game time have passed.
    void Destroy(Object* object, float delay = 0);
    // True when a destroy of `object`, of its object or of an object above it is due at the end
    // of this frame (systems use it to stop reporting about objects that are going away).
    bool IsDestroyScheduled(const Object& object) const;
    // Keeps the top-level object of `object` across scene loads.
    void DontDestroyOnLoad(GameObject& object);

    // Puts a built object tree (not yet in any world) into the world: as a top-level object of
    // the current scene or under `parent`, then runs Awake/OnEnable for its active part.
    GameObject& AddToWorld(std::unique_ptr<GameObject> object, Transform* parent = nullptr,
                           bool worldPositionStays = false);

    // --- scenes
    // Scene resource paths by index ("Scenes/Menu").
    void SetSceneList(std::vector<std::string> scenePaths);
    const std::vector<std::string>& sceneList() const { return scenes_; }
    // Loads the scene at the end of this frame: everything not kept is destroyed, then the new
    // scene is built and its created callbacks run. Logs and returns false for a bad index.
    bool LoadScene(int index);
    int activeSceneIndex() const { return activeScene_; }
    // Builds a scene now (used for the first scene before the first frame).
    bool LoadSceneImmediate(int index);

    // --- services
    Resources& resources() { return *resources_; }
    PrefStore& prefs() { return *prefs_; }          // the engine's preference store
    PrefStore& filePrefs() { return *filePrefs_; }  // the game's file-backed preference store
    Application& app() { return *app_; }
    const EngineConfig& config() const { return config_; }

    // Subsystems run in the order added; the engine owns them.
    template <class T>
    T& AddSubsystem(std::unique_ptr<T> s) {
        T& ref = *s;
        subsystems_.push_back(std::move(s));
        return ref;
    }
    template <class T>
    T* subsystem() const {
        for (const auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // --- used by behaviours (see Behaviour)
    RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines(Behaviour& owner);
    size_t runningRoutineCount() const;
    void Invoke(Behaviour& owner, std::string_view method, float delay);
    void CancelInvoke(const Behaviour& owner, std::optional<std::string_view> method);
    bool IsInvoking(const Behaviour& owner, std::optional<std::string_view> method) const;

    // Runs `fn` guarded: an exception is logged with the behaviour's type and object name.
    template <class Fn>
    void Guard(const Component& who, const char* what, Fn&& fn);

    // Internal: hooks from GameObject, Transform and Behaviour.
    std::unique_ptr<GameObject> TakeRoot(GameObject& root);
    void PutRoot(std::unique_ptr<GameObject> root);
    void OnBehaviourAttached(Behaviour& b);
    void OnActiveChanged(GameObject& root, bool nowActive);
    void OnEnabledChanged(Behaviour& b);
    // Numbers every object in hierarchy order, when the hierarchy changed since the last count.
    void CountHierarchy();

  private:
    struct TimedCall;
    struct PendingDestroy {
        ObjectId id;
        double due = 0;
    };

    void RunStarts();
    template <void (Behaviour::*Fn)()>
    void RunList(const std::vector<Behaviour*>& list, const char* what);
    void RunTimedCalls();
    void RunRoutines();
    void EndOfFrame();
    void DestroyNow(Object& object);
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    void RetireBehaviours(const std::vector<Behaviour*>& dying);
    void PurgeLists();
    void Awaken(GameObject& root);
    void UpdateActiveAndEnabled(Behaviour& b);
    void LogException(const Component& who, const char* what, const char* message);
    void UnloadSceneObjects();
    void DestroyRoutine(RoutineEntry& e);
    void CompactRoutines();
    void ResumeRoutine(RoutineEntry& e);
    bool RoutineReady(RoutineEntry& e);
    bool BuildScene(int index);

    static Engine* current_;

    EngineConfig config_;
    std::unique_ptr<Clock> clock_;
    TimeState time_;
    double lastClock_ = 0;
    double startClock_ = 0;
    bool quit_ = false;

    std::unique_ptr<Application> app_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<PrefStore> filePrefs_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<GameObject*> rootScratch_;
    uint64_t countedHierarchy_ = 0;
    std::vector<Behaviour*> startQueue_;
    std::vector<Behaviour*> fixedUpdate_, update_, lateUpdate_, onGUI_;
    bool listsDirty_ = false;
    std::vector<PendingDestroy> destroys_;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    uint64_t nextRoutineId_ = 1;
    std::vector<std::unique_ptr<TimedCall>> timedCalls_;
    uint64_t timedCallSeq_ = 0;

    std::vector<std::string> scenes_;
    int activeScene_ = -1;
    std::optional<int> pendingScene_;
};

// Shorthands for game code, acting on the running engine.
inline GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                               bool worldPositionStays = false) {
    return Engine::current().Instantiate(original, parent, worldPositionStays);
}
inline GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                               Transform* parent = nullptr) {
    return Engine::current().Instantiate(original, position, rotation, parent);
}
inline void Destroy(Object* object, float delay = 0) {
    Engine::current().Destroy(object, delay);
}
inline void DontDestroyOnLoad(GameObject& object) {
    Engine::current().DontDestroyOnLoad(object);
}
template <class T>
std::shared_ptr<T> LoadResource(std::string_view path) {
    return Engine::current().resources().Load<T>(path);
}
namespace SceneManager {
inline bool LoadScene(int index) {
    return Engine::current().LoadScene(index);
}
inline int activeSceneIndex() {
    return Engine::current().activeSceneIndex();
}
}  // namespace SceneManager

template <class Fn>
void Engine::Guard(const Component& who, const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        LogException(who, what, e.what());
    } catch (...) {
        LogException(who, what, "unknown exception");
    }
}

}  // namespace engine
