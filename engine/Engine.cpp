/*
 * Runs the world one frame at a time: it reads the clock, starts waiting behaviours, then runs
 * fixed steps, updates, timed calls, routines, late updates and drawing. Destroy and LoadScene
 * only record a request, which EndOfFrame carries out once those callbacks are over. The callback
 * lists hold plain pointers, so a dying behaviour leaves them before its memory is freed, while
 * timed calls and routines keep their owner's id and resolve it again before use. One Engine can
 * exist at a time, and the static helpers at the end reach it through current().
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/Behaviour.h"
#include "engine/EngineTypes.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/Template.h"
#include "engine/TextAsset.h"

namespace engine {

Engine* Engine::current_ = nullptr;

// One pending Invoke. It is marked `done` when it runs or is cancelled, and erased only at the end
// of RunTimedCalls, so pointers to it stay good while due calls run. `seq` settles the order of
// calls due at the same moment.
struct Engine::TimedCall {
    ObjectId owner;
    std::string method;
    double due = 0;
    uint64_t seq = 0;
    std::function<void(Component&)> fn;
    bool done = false;
};

namespace {

// Slack for comparing times. Ten steps of 0.1 add up to slightly less than 1 in doubles, and
// something due at 1 must still run on the tenth step.
constexpr double kTimeEpsilon = 1e-9;

// The engine's files in the data folder (the log's is the program's: EngineConfig::logFileName).
const OwnedFileName kPlayerPrefsFile{"playerprefs.json"};
const OwnedFileName kFilePrefsFile{"fileprefs.json"};

bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& error) {
    // Scenes, templates and text assets: all far below this.
    constexpr size_t kMaxDocumentBytes = size_t{16} * 1024 * 1024;
    std::string why;
    std::optional<std::string> text = ReadRegularFile(file, kMaxDocumentBytes, why);
    if (!text) {
        error = "can't read " + file.string() + ": " + why;
        return false;
    }
    out = std::move(*text);
    return true;
}

}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    if (current_) {
        std::fputs("engine: a second Engine was created while one is running\n", stderr);
        std::abort();
    }
    current_ = this;

    std::error_code ec;
    if (!config_.dataDir.empty()) std::filesystem::create_directories(config_.dataDir, ec);
    const bool logFile =
        config_.logToFile && !ec && !config_.dataDir.empty() && !config_.logFileName.empty();
    Log::Configure(config_.logToStderr,
                   logFile ? config_.dataDir / config_.logFileName : std::filesystem::path{});
    // A log file read later says which build wrote it.
    Log::Info(config_.productName + " " + config_.version);
    if (ec)
        Log::Error("Can't create the data folder " + config_.dataDir.string() + ": " +
                   ec.message());
    // A save killed half-way leaves its temporary file; nothing else would ever remove it.
    if (!config_.dataDir.empty()) {
        std::vector<std::string> stale = RemoveStaleTemporaryFiles(config_.dataDir);
        if (!stale.empty())
            Log::Info("Removed " + std::to_string(stale.size()) +
                      " temporary file(s) left by an interrupted save, " + stale.front() +
                      (stale.size() > 1 ? " and others" : ""));
    }

    if (config_.manualClock)
        clock_ = std::make_unique<ManualClock>();
    else
        clock_ = std::make_unique<SteadyClock>();
    // Both start from one reading, so unscaledTime counts from this moment, and time spent between
    // here and the first Frame is part of that frame's delta.
    lastClock_ = startClock_ = clock_->Now();

    app_ = std::make_unique<Application>(*this, config_.productName, config_.identifier,
                                         config_.version, config_.assetsDir, config_.dataDir);
    app_->SetScreenSize(config_.screenWidth, config_.screenHeight);

    resources_ = std::make_unique<Resources>(config_.assetsDir / "Resources");
    resources_->RegisterLoader<TextAsset>(
        {".txt", ".xml", ".json", ".bytes", ".csv", ".html"},
        [](const std::filesystem::path& file, std::string_view path, std::string& error) {
            std::string text;
            if (!ReadWholeFile(file, text, error)) return std::shared_ptr<TextAsset>();
            return std::make_shared<TextAsset>(std::string(path), std::move(text));
        });
    resources_->RegisterLoader<Template>({".json"}, [](const std::filesystem::path& file,
                                                       std::string_view path, std::string& error) {
        std::string text;
        if (!ReadWholeFile(file, text, error)) return std::shared_ptr<Template>();
        auto root = SceneLoader::BuildTemplate(text, std::string(path));
        if (!root) {
            error = "template '" + std::string(path) + "' could not be built";
            return std::shared_ptr<Template>();
        }
        return std::make_shared<Template>(std::string(path), std::move(root));
    });

    prefs_ = std::make_unique<PrefStore>(config_.dataDir / kPlayerPrefsFile.c_str(), false);
    filePrefs_ = std::make_unique<PrefStore>(config_.dataDir / kFilePrefsFile.c_str(), true);

    RegisterEngineTypes();
}

Engine::~Engine() {
    // Routines first (their frames may hold anything), then the world with its callbacks, then
    // the subsystems the world used.
    for (auto& e : routines_)
        DestroyRoutine(*e);
    routines_.clear();
    pendingScene_.reset();
    destroys_.clear();
    // Takes the last root until none is left instead of walking the list, because OnDestroy may
    // add or remove roots. An object created by such a callback is destroyed here too.
    while (!roots_.empty())
        DestroyObjectNow(*roots_.back());
    timedCalls_.clear();
    // Each subsystem is shut down, newest first, before the first one is freed, so a Shutdown can
    // still reach the other subsystem objects. The loop below then frees them newest first, an
    // order that clearing the vector would not promise.
    for (auto it = subsystems_.rbegin(); it != subsystems_.rend(); ++it)
        (*it)->Shutdown();
    while (!subsystems_.empty())
        subsystems_.pop_back();
    resources_->ClearCache();
    prefs_->Save();
    Log::Configure(config_.logToStderr, {});
    current_ = nullptr;
}

Engine& Engine::current() {
    if (!current_) {
        std::fputs("engine: no Engine is running\n", stderr);
        std::abort();
    }
    return *current_;
}

// ---------------------------------------------------------------- frame loop

void Engine::Step(double dt) {
    if (auto* manual = dynamic_cast<ManualClock*>(clock_.get()))
        manual->Advance(dt);
    else
        Log::Warning("Engine::Step needs the manual clock; running one real frame");
    Frame();
}

void Engine::Advance(double seconds, double dt) {
    if (dt <= 0) return;
    // The last step is cut to what remains: 0.05 seconds with a `dt` of 0.02 run as 0.02, 0.02 and
    // 0.01. The tolerance keeps a rounding leftover from running one more frame of almost no
    // length.
    while (seconds > kTimeEpsilon) {
        double d = std::min(dt, seconds);
        Step(d);
        seconds -= d;
    }
}

template <void (Behaviour::*Fn)()>
void Engine::RunList(const std::vector<Behaviour*>& list, const char* what) {
    // The lists only grow in RunStarts and only shrink at the end of the frame, so indices stay
    // valid while behaviours run.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Behaviour* b = list[i];
        // Tested at the moment of the call, so a behaviour that an earlier one disabled in this
        // pass is skipped.
        if (b->activeAndEnabled_) Guard(*b, what, [b] { (b->*Fn)(); });
    }
}

void Engine::Frame() {
    double now = clock_->Now();
    double realDt = std::max(0.0, now - lastClock_);
    lastClock_ = now;

    TimeState& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = realDt;
    t.unscaledTime = now - startClock_;
    // The cap comes before the scale. With a maximum of 0.1 and a scale of 2, a stall of 3 seconds
    // moves game time on by 0.2, while unscaledTime moves on by the full 3. The cap also limits
    // how many fixed steps one frame has to catch up on.
    t.frameDeltaTime = std::min(realDt, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = t.frameDeltaTime;
    t.time += t.frameDeltaTime;

    for (size_t i = 0; i < subsystems_.size(); ++i)
        subsystems_[i]->BeginFrame();

    RunStarts();

    t.fixedAccumulator += t.frameDeltaTime;
    // Spends the stored time in whole fixed steps and keeps the rest for later frames. With a step
    // of 0.02 and 0.05 stored, two steps run and 0.01 stays; a short frame may run none. A step of
    // zero or less turns fixed updates off, as it would never use the stored time up.
    while (t.fixedDeltaTime > 0 && t.fixedAccumulator + kTimeEpsilon >= t.fixedDeltaTime) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        // Code that reads deltaTime during a fixed step gets the fixed length; the frame's own
        // value is put back after the step.
        t.deltaTime = t.fixedDeltaTime;
        RunList<&Behaviour::FixedUpdate>(fixedUpdate_, "FixedUpdate");
        for (size_t i = 0; i < subsystems_.size(); ++i)
            subsystems_[i]->FixedStep(t.fixedDeltaTime);
        t.inFixedStep = false;
        t.deltaTime = t.frameDeltaTime;
    }
    if (t.fixedAccumulator < 0) t.fixedAccumulator = 0;

    RunList<&Behaviour::Update>(update_, "Update");
    for (size_t i = 0; i < subsystems_.size(); ++i)
        subsystems_[i]->AfterUpdate();
    RunTimedCalls();
    RunRoutines();
    RunList<&Behaviour::LateUpdate>(lateUpdate_, "LateUpdate");
    for (size_t i = 0; i < subsystems_.size(); ++i)
        subsystems_[i]->LateFrame();

    for (size_t i = 0; i < subsystems_.size(); ++i)
        subsystems_[i]->Render();
    RunList<&Behaviour::OnGUI>(onGUI_, "OnGUI");
    for (size_t i = 0; i < subsystems_.size(); ++i)
        subsystems_[i]->Present();

    EndOfFrame();
    for (size_t i = 0; i < subsystems_.size(); ++i)
        subsystems_[i]->EndFrame();
    Log::FlushIfDue();
}

void Engine::RunStarts() {
    // The size is read again on each turn, so a behaviour that some Start creates or enables gets
    // its own Start in this same pass. One that is disabled keeps its slot and its inStartQueue_
    // mark, and is tried again next frame.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i];
        if (!b || b->dying_ || !b->activeAndEnabled_) continue;  // disabled ones wait
        startQueue_[i] = nullptr;
        b->inStartQueue_ = false;
        b->started_ = true;
        Guard(*b, "Start", [b] { b->Start(); });
        if (b->dying_) continue;
        // A behaviour joins the per-frame lists only here, after its Start, so no Update can come
        // before it. It joins just the lists that its type's callback mask names.
        uint32_t mask = b->type().callbacks;
        if (mask & CallsFixedUpdate) fixedUpdate_.push_back(b);
        if (mask & CallsUpdate) update_.push_back(b);
        if (mask & CallsLateUpdate) lateUpdate_.push_back(b);
        if (mask & CallsOnGUI) onGUI_.push_back(b);
    }
    std::erase(startQueue_, nullptr);
}

void Engine::LogException(const Component& who, const char* what, const char* message) {
    Log::Error(std::string(what) + " of " + who.type().name + " on '" + who.name() +
               "' threw: " + message);
}

// ---------------------------------------------------------------- lifecycle bookkeeping

void Engine::UpdateActiveAndEnabled(Behaviour& b) {
    bool now = b.enabled_ && b.awoken_ && !b.dying_ && b.owner_->activeInHierarchy_ &&
               b.owner_->engine_ == this;
    if (now == b.activeAndEnabled_) return;
    // Stored before the callbacks, because they may lead back here. If OnEnable switches its own
    // behaviour off, the nested call compares false with the stored true and runs OnDisable; with
    // the old value still stored it would see no change and skip it.
    b.activeAndEnabled_ = now;
    b.ActiveAndEnabledChanged(now);
    if (now) {
        // Start is left to the next pass of RunStarts. The two flags keep it to one Start:
        // switching off and on again before that pass doesn't queue the behaviour twice, and after
        // Start it isn't queued again.
        if (!b.started_ && !b.inStartQueue_) {
            b.inStartQueue_ = true;
            startQueue_.push_back(&b);
        }
        Guard(b, "OnEnable", [&b] { b.OnEnable(); });
    } else {
        Guard(b, "OnDisable", [&b] { b.OnDisable(); });
    }
}

void Engine::Awaken(GameObject& root) {
    // Collected first and called afterwards, since an Awake or OnEnable may add, move or destroy
    // objects and upset a running visit. The Refs turn null for behaviours that are gone, and the
    // tests below are repeated for each one because an earlier callback may have changed its
    // state.
    std::vector<Ref<Behaviour>> found;
    root.Visit(false, [&](const GameObject& o) {
        for (const auto& c : o.components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) found.emplace_back(b);
        return true;
    });
    for (const Ref<Behaviour>& ref : found) {
        Behaviour* b = ref.get();
        if (!b || b->dying_ || b->owner_->engine_ != this || !b->owner_->activeInHierarchy_)
            continue;
        if (!b->awoken_) {
            b->awoken_ = true;
            Guard(*b, "Awake", [b] { b->Awake(); });
            if (!ref) continue;
        }
        UpdateActiveAndEnabled(*b);
    }
}

void Engine::OnBehaviourAttached(Behaviour& b) {
    Ref<Behaviour> ref(&b);
    if (!b.awoken_) {
        b.awoken_ = true;
        Guard(b, "Awake", [&b] { b.Awake(); });
    }
    if (ref) UpdateActiveAndEnabled(b);
}

void Engine::OnActiveChanged(GameObject& root, bool nowActive) {
    if (nowActive) {
        Awaken(root);
        return;
    }
    std::vector<Ref<Behaviour>> found;
    root.Visit(true, [&](const GameObject& o) {
        for (const auto& c : o.components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) found.emplace_back(b);
        return true;
    });
    for (const Ref<Behaviour>& ref : found) {
        Behaviour* b = ref.get();
        if (!b) continue;
        UpdateActiveAndEnabled(*b);
        // Routines end with their object's activity, as the routines of game engines do.
        if (b->routineCount_ > 0 && !b->owner_->activeInHierarchy_) StopAllRoutines(*b);
    }
}

void Engine::OnEnabledChanged(Behaviour& b) {
    if (b.awoken_) UpdateActiveAndEnabled(b);
}

// ---------------------------------------------------------------- world

std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_)
        out.push_back(r.get());
    return out;
}

std::unique_ptr<GameObject> Engine::TakeRoot(GameObject& root) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it) {
        if (it->get() == &root) {
            std::unique_ptr<GameObject> out = std::move(*it);
            roots_.erase(it);
            GameObject::HierarchyChanged();
            return out;
        }
    }
    return nullptr;
}

void Engine::PutRoot(std::unique_ptr<GameObject> root) {
    root->parent_ = nullptr;
    roots_.push_back(std::move(root));
    GameObject::HierarchyChanged();
}

// Numbers the objects of the world in visiting order, root after root: a first root with one child
// and then a second root get 0, 1 and 2. The numbers hold until the hierarchy's version changes,
// so each change to roots_ or to a tree must go through HierarchyChanged, or old ranks stay in
// use.
void Engine::CountHierarchy() {
    if (countedHierarchy_ == GameObject::hierarchyVersion()) return;
    countedHierarchy_ = GameObject::hierarchyVersion();
    uint32_t next = 0;
    for (const auto& r : roots_)
        r->Visit(true, [&next](const GameObject& o) {
            const_cast<GameObject&>(o).rank_ = next++;
            return true;
        });
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        GameObject* found = nullptr;
        for (const auto& r : roots_) {
            if (r->hidden_) continue;
            r->Visit(false, [&](const GameObject& o) {
                if (o.name() == nameOrPath) found = const_cast<GameObject*>(&o);
                return found == nullptr;
            });
            if (found) return found;
        }
        return nullptr;
    }
    std::string_view first = nameOrPath.substr(0, slash);
    std::string_view rest = nameOrPath.substr(slash + 1);
    // Only the first part of the path is matched against roots: "a/b/c" looks for a root "a" and
    // then for "b/c" below it. When several roots share the name, one without a matching active
    // child is passed over and the next is tried.
    for (const auto& r : roots_) {
        if (r->hidden_ || !r->activeInHierarchy_ || r->name() != first) continue;
        if (Transform* t = r->transform().Find(rest); t && t->gameObject().activeInHierarchy_)
            return &t->gameObject();
    }
    return nullptr;
}

GameObject& Engine::AddToWorld(std::unique_ptr<GameObject> object, Transform* parent,
                               bool worldPositionStays) {
    GameObject& ref = *object;
    object->SetWorld(this);
    object->RefreshActive(true);
    PutRoot(std::move(object));
    if (parent) ref.transform().SetParent(parent, worldPositionStays);
    // Comes last, so Awake and OnEnable already find the object in the world and under its parent.
    // Behaviours that aren't active in the hierarchy by then are passed over; OnActiveChanged
    // awakens them later.
    Awaken(ref);
    return ref;
}

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent,
                                bool worldPositionStays) {
    auto copy = SceneLoader::Clone(original);
    copy->SetName(original.name() + "(Clone)");
    return AddToWorld(std::move(copy), parent, worldPositionStays);
}

GameObject& Engine::Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                                Transform* parent) {
    auto copy = SceneLoader::Clone(original);
    copy->SetName(original.name() + "(Clone)");
    copy->transform().SetLocalPosition(position);
    copy->transform().SetLocalRotation(rotation);
    // Placed at the world pose first; kept when moving under the parent.
    return AddToWorld(std::move(copy), parent, true);
}

GameObject& Engine::Instantiate(const Template& original, Transform* parent,
                                bool worldPositionStays) {
    return Instantiate(original.root(), parent, worldPositionStays);
}

void Engine::Destroy(Object* object, float delay) {
    if (!object) return;
    // Without a delay the due time is -1, which has already passed, so the next EndOfFrame takes
    // the request. A delay of 2 asked for at game time 5 is due at 7. The id is kept instead of
    // the pointer, as the object may be gone by then.
    double due = delay > 0 ? time_.time + delay : -1.0;
    destroys_.push_back({object->id(), due});
}

bool Engine::IsDestroyScheduled(const Object& object) const {
    if (destroys_.empty()) return false;
    const auto* host = dynamic_cast<const GameObject*>(&object);
    if (!host)
        if (const auto* c = dynamic_cast<const Component*>(&object)) host = c->owner_;
    // Being inside a doomed tree counts as well: a component is looked up through its owner, and
    // the inner loop climbs from there through the parents. Requests with a delay that hasn't run
    // out are passed over.
    for (const auto& d : destroys_) {
        if (d.due > time_.time + kTimeEpsilon) continue;
        Object* target = Object::Resolve(d.id);
        if (target == &object) return true;
        if (const auto* g = dynamic_cast<const GameObject*>(target))
            for (const GameObject* o = host; o; o = o->parent_)
                if (o == g) return true;
    }
    return false;
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_)
        root = root->parent_;
    if (root->engine_ != this) {
        Log::Error("DontDestroyOnLoad: '" + object.name() + "' is not in the world");
        return;
    }
    // The mark goes on the root because UnloadSceneObjects looks at roots only; the whole tree
    // around `object` therefore stays.
    root->persistent_ = true;
}

void Engine::EndOfFrame() {
    // Destroys requested while destroying (from OnDestroy) are handled in further rounds.
    for (int round = 0; round < 32 && !destroys_.empty(); ++round) {
        // Requests that aren't due go back to destroys_ before any callback runs, so those added
        // by OnDestroy join them and aren't lost. Whatever is left after the last round waits for
        // the next frame, which keeps objects that replace themselves in OnDestroy from holding up
        // the frame forever.
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (const auto& d : destroys_)
            (d.due <= time_.time + kTimeEpsilon ? due : later).push_back(d);
        destroys_ = std::move(later);
        if (due.empty()) break;
        for (const auto& d : due)
            if (Object* o = Object::Resolve(d.id)) DestroyNow(*o);
    }
    if (pendingScene_) {
        int index = *pendingScene_;
        // Cleared before the scene is built, so a LoadScene called from one of its Awakes is kept
        // for the next frame and not wiped out here.
        pendingScene_.reset();
        UnloadSceneObjects();
        BuildScene(index);
    }
    CompactRoutines();
    if (listsDirty_) PurgeLists();
}

void Engine::DestroyNow(Object& object) {
    GameObject* go = dynamic_cast<GameObject*>(&object);
    auto* c = go ? nullptr : dynamic_cast<Component*>(&object);
    GameObject* host = go ? go : (c ? c->owner_ : nullptr);
    if (!host) return;
    if (host->engine_ != this) {
        Log::Error("Destroy: '" + host->name() +
                   "' belongs to a template, not to the world; instantiate it first");
        return;
    }
    if (go)
        DestroyObjectNow(*go);
    else
        DestroyComponentNow(*c);
}

// Goes over the whole group once per step, so each OnDisable runs before the first OnDestroy and
// callbacks can still reach the others of the group. `dying_` is set on all of them first, which
// stops a callback from enabling one again or starting a routine on it. Routines and timed calls
// are stopped last, to catch an Invoke made by those callbacks. OnDestroy is kept for behaviours
// that had their Awake.
void Engine::RetireBehaviours(const std::vector<Behaviour*>& dying) {
    for (Behaviour* b : dying)
        b->dying_ = true;
    for (Behaviour* b : dying) {
        if (b->activeAndEnabled_) {
            b->activeAndEnabled_ = false;
            b->ActiveAndEnabledChanged(false);
            Guard(*b, "OnDisable", [b] { b->OnDisable(); });
        }
    }
    for (Behaviour* b : dying)
        if (b->awoken_) Guard(*b, "OnDestroy", [b] { b->OnDestroy(); });
    for (Behaviour* b : dying) {
        if (b->routineCount_ > 0) StopAllRoutines(*b);
        CancelInvoke(*b, std::nullopt);
    }
    // The lists must drop these pointers now, because the callers free the behaviours next.
    if (!dying.empty()) PurgeLists();
}

void Engine::PurgeLists() {
    // RunStarts blanks a slot of the queue when it takes a behaviour out, so null counts as dead.
    auto dead = [](Behaviour* b) { return b == nullptr || b->dying_; };
    std::erase_if(startQueue_, dead);
    std::erase_if(fixedUpdate_, dead);
    std::erase_if(update_, dead);
    std::erase_if(lateUpdate_, dead);
    std::erase_if(onGUI_, dead);
    listsDirty_ = false;
}

void Engine::DestroyObjectNow(GameObject& object) {
    // The mark covers the whole tree, so a callback that destroys this object or one of its
    // children again does nothing; the children are freed with the tree.
    if (object.destroying_) return;
    std::vector<Behaviour*> dying;
    object.Visit(true, [&](const GameObject& o) {
        const_cast<GameObject&>(o).destroying_ = true;
        for (const auto& c : o.components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) dying.push_back(b);
        return true;
    });
    Ref<GameObject> ref(&object);
    RetireBehaviours(dying);
    if (!ref) return;
    std::unique_ptr<GameObject> owned =
        object.parent_ ? object.DetachFromParent() : TakeRoot(object);
    // Freed here; a prototype (not in the world) has no owner to take it from and is left alone.
    owned.reset();
}

void Engine::DestroyComponentNow(Component& c) {
    if (dynamic_cast<Transform*>(&c)) {
        Log::Error("Can't destroy the transform of '" + c.name() + "'; destroy the object instead");
        return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        if (b->dying_) return;
        RetireBehaviours({b});
    }
    auto& comps = c.owner_->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == &c) {
            comps.erase(it);
            GameObject::HierarchyChanged();
            return;
        }
    }
}

// ---------------------------------------------------------------- scenes

void Engine::SetSceneList(std::vector<std::string> scenePaths) {
    scenes_ = std::move(scenePaths);
}

bool Engine::LoadScene(int index) {
    if (index < 0 || index >= static_cast<int>(scenes_.size())) {
        Log::Error("LoadScene: no scene with index " + std::to_string(index) + " (" +
                   std::to_string(scenes_.size()) + " in the scene list)");
        return false;
    }
    // Only noted here and carried out in EndOfFrame. A second call in the same frame replaces the
    // first, and true means that the index is valid, not that the scene's file was found.
    pendingScene_ = index;
    return true;
}

bool Engine::LoadSceneImmediate(int index) {
    if (index < 0 || index >= static_cast<int>(scenes_.size())) {
        Log::Error("LoadScene: no scene with index " + std::to_string(index));
        return false;
    }
    // The old objects go before the new file is looked for, so a false result from here on doesn't
    // mean that the former scene is still there.
    UnloadSceneObjects();
    return BuildScene(index);
}

void Engine::UnloadSceneObjects() {
    // Gathered as Refs first, because destroying one root changes roots_, and its OnDestroy may
    // take others with it.
    std::vector<Ref<GameObject>> doomed;
    for (const auto& r : roots_)
        if (!r->persistent_) doomed.emplace_back(r.get());
    for (const auto& ref : doomed)
        if (GameObject* o = ref.get()) DestroyObjectNow(*o);
}

bool Engine::BuildScene(int index) {
    activeScene_ = index;
    const std::string& path = scenes_[static_cast<size_t>(index)];
    auto file = resources_->Locate(path, {".json"});
    if (!file) {
        Log::Error("Scene '" + path + "' (index " + std::to_string(index) + "): no file " + path +
                   ".json under " + resources_->root().string());
        return false;
    }
    std::string text, error;
    if (!ReadWholeFile(*file, text, error)) {
        Log::Error("Scene '" + path + "': " + error);
        return false;
    }
    int errors = 0;
    auto built = SceneLoader::BuildScene(text, path, &errors);
    std::vector<GameObject*> added;
    for (auto& root : built) {
        root->SetWorld(this);
        root->RefreshActive(true);
        added.push_back(root.get());
        PutRoot(std::move(root));
    }
    // Every object exists before the first Awake, so Awake may look up any of them.
    for (GameObject* r : added)
        if (Ref<GameObject>(r)) Awaken(*r);
    // Objects that could be built are in the world even when this is false; it only tells that the
    // loader counted errors.
    return errors == 0;
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::StartRoutine(Behaviour& owner, Routine routine) {
    if (!routine) return {};
    if (owner.dying_ || owner.owner_->engine_ != this || !owner.owner_->activeInHierarchy_) {
        Log::Error("Coroutine couldn't be started because the game object '" + owner.name() +
                   "' is inactive!");
        return {};
    }
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextRoutineId_++;
    e->owner = owner.id();
    e->root = routine.release();
    e->leaf = e->root;
    e->root.promise().entry = e.get();
    RoutineEntry& ref = *e;
    routines_.push_back(std::move(e));
    ++owner.routineCount_;
    // Runs the routine up to its first wait before StartRoutine returns, so one that never waits
    // is finished by then. The entry is already listed and counted, since the routine's code may
    // stop itself or start others. `ref` stays good when routines_ grows, because the entries live
    // on the heap.
    ResumeRoutine(ref);
    return {ref.id};
}

void Engine::ResumeRoutine(RoutineEntry& e) {
    // While this is set, the stop functions and CompactRoutines leave the frame alone: a routine
    // that stops itself is only marked, as destroying a coroutine that is executing is undefined
    // behaviour. CompactRoutines frees it later.
    e.running = true;
    e.leaf.resume();
    e.running = false;
    if (e.root.done()) {
        e.done = true;
        if (auto err = e.root.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                if (auto* owner = static_cast<Component*>(Object::Resolve(e.owner)))
                    LogException(*owner, "Routine", ex.what());
                else
                    Log::Error(std::string("Routine threw: ") + ex.what());
            } catch (...) {
                Log::Error("Routine threw an unknown exception");
            }
        }
    }
}

bool Engine::RoutineReady(RoutineEntry& e) {
    const RoutineWait& w = e.wait;
    // A wait that recorded frame 10 ends in frame 11 at the earliest, even when its time is
    // already up. This keeps a routine with zero-length waits from running twice in one frame.
    if (time_.frameCount <= w.frame) return false;
    switch (w.kind) {
        case RoutineWait::Kind::Frame:
            return true;
        case RoutineWait::Kind::GameTime:
            return time_.time + kTimeEpsilon >= w.until;
        case RoutineWait::Kind::RealTime:
            return time_.unscaledTime + kTimeEpsilon >= w.until;
        case RoutineWait::Kind::Until:
            if (!w.predicate) return true;
            try {
                return w.predicate();
            } catch (const std::exception& ex) {
                Log::Error(std::string("Routine wait condition threw: ") + ex.what());
                e.stopped = true;
                return false;
            }
    }
    return false;
}

void Engine::RunRoutines() {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.stopped || e.done || e.running) continue;
        if (!Object::Resolve(e.owner)) {
            e.stopped = true;
            continue;
        }
        // Entries added by a resumed routine are reached in this same loop, as the size is read
        // each turn; the frame test in RoutineReady decides whether they may go on.
        if (RoutineReady(e)) ResumeRoutine(e);
    }
    CompactRoutines();
}

void Engine::DestroyRoutine(RoutineEntry& e) {
    if (e.root) {
        // The handles are cleared before the frame is destroyed. Destructors of its locals may
        // call a stop function for this same routine, and a second pass through here then finds
        // nothing to destroy.
        Routine::Handle h = e.root;
        e.root = {};
        e.leaf = {};
        h.destroy();
    }
}

void Engine::CompactRoutines() {
    std::erase_if(routines_, [this](const std::unique_ptr<RoutineEntry>& e) {
        // The owner's count goes down here and nowhere else, once for each erased entry, whether
        // it finished or was stopped. The stop functions must leave the count alone, or it would
        // be lowered twice.
        if (e->running || !(e->stopped || e->done)) return false;
        if (auto* owner = static_cast<Behaviour*>(Object::Resolve(e->owner)))
            --owner->routineCount_;
        DestroyRoutine(*e);
        return true;
    });
}

void Engine::StopRoutine(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : routines_) {
        if (e->id != handle.id) continue;
        e->stopped = true;
        if (!e->running) DestroyRoutine(*e);
        return;
    }
}

void Engine::StopAllRoutines(Behaviour& owner) {
    ObjectId id = owner.id();
    for (auto& e : routines_) {
        if (!(e->owner == id) || e->done) continue;
        e->stopped = true;
        if (!e->running) DestroyRoutine(*e);
    }
}

size_t Engine::runningRoutineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& e) {
        return !e->stopped && !e->done && Object::Resolve(e->owner);
    }));
}

// ---------------------------------------------------------------- timed calls

void Engine::Invoke(Behaviour& owner, std::string_view method, float delay) {
    const auto* fn = owner.type().FindMethod(method);
    if (!fn) {
        Log::Error("Trying to Invoke method: " + owner.type().name + "." + std::string(method) +
                   " couldn't be called.");
        return;
    }
    auto call = std::make_unique<TimedCall>();
    call->owner = owner.id();
    call->method = std::string(method);
    call->due = time_.time + std::max(0.0F, delay);
    call->seq = timedCallSeq_++;
    call->fn = *fn;
    timedCalls_.push_back(std::move(call));
}

void Engine::RunTimedCalls() {
    std::vector<TimedCall*> due;
    // Due calls are gathered before the first one runs, so an Invoke without delay made by one of
    // them waits for the next frame. They run by due time: after a long frame, one due at 1.2
    // comes before one due at 1.5 whatever the order of asking.
    for (size_t i = 0, n = timedCalls_.size(); i < n; ++i) {
        TimedCall* c = timedCalls_[i].get();
        if (!c->done && c->due <= time_.time + kTimeEpsilon) due.push_back(c);
    }
    std::stable_sort(due.begin(), due.end(), [](const TimedCall* a, const TimedCall* b) {
        return a->due < b->due || (a->due == b->due && a->seq < b->seq);
    });
    for (TimedCall* c : due) {
        if (c->done) continue;  // cancelled by an earlier call
        // Set before the call, so IsInvoking is already false inside the method, and the method
        // can Invoke itself again as a new entry that the cleanup below keeps.
        c->done = true;
        if (auto* owner = static_cast<Component*>(Object::Resolve(c->owner)))
            Guard(*owner, c->method.c_str(), [&] { c->fn(*owner); });
    }
    std::erase_if(timedCalls_, [](const std::unique_ptr<TimedCall>& c) { return c->done; });
}

void Engine::CancelInvoke(const Behaviour& owner, std::optional<std::string_view> method) {
    ObjectId id = owner.id();
    // Only marks the calls, because this may run inside RunTimedCalls, which still holds pointers
    // to them.
    for (auto& c : timedCalls_)
        if (c->owner == id && (!method || c->method == *method)) c->done = true;
}

bool Engine::IsInvoking(const Behaviour& owner, std::optional<std::string_view> method) const {
    ObjectId id = owner.id();
    return std::any_of(timedCalls_.begin(), timedCalls_.end(), [&](const auto& c) {
        return !c->done && c->owner == id && (!method || c->method == *method);
    });
}

// ---------------------------------------------------------------- static access

namespace detail {
uint64_t CurrentFrame() {
    return Engine::current().time().frameCount;
}
double CurrentGameTime() {
    return Engine::current().time().time;
}
double CurrentRealTime() {
    return Engine::current().time().unscaledTime;
}

std::shared_ptr<void> LoadResourceErased(std::type_index type, std::string_view path,
                                         std::string& error) {
    // Uses currentOrNull because current() would end the program; here a missing engine becomes a
    // null result with a text in `error`.
    Engine* e = Engine::currentOrNull();
    if (!e) {
        error = "no engine is running to load '" + std::string(path) + "'";
        return nullptr;
    }
    return e->resources().LoadErased(type, path, error, true);
}
}  // namespace detail

}  // namespace engine
