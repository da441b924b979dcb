/*
 * Turns the JSON text of an animator controller into its runtime form, in which states, clips and
 * triggers refer to each other by index instead of by name. Parsing runs clips, states, default
 * state, then transitions, because each section looks up names that earlier ones have stored; the
 * order of members in the text doesn't matter. The helpers return false on a problem and leave its
 * place and reason in one shared Reader, and Parse then drops the half-built controller and
 * returns null. After a successful parse the two name lookups serve callers by linear search.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Json.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Largest magnitude accepted for a number, the limit included. Key times, values and tangents go
// through the same check as lengths, speeds and durations.
constexpr double kMaxNumber = 1e6;

// Collects the first error with the place it was found; parsing stops at it.
struct Reader {
    std::string error;

    // Returns false in every case, so a caller can record the problem and leave in one statement.
    // A later call can't replace the first message.
    bool Fail(const std::string& where, const std::string& message) {
        if (error.empty()) error = where + ": " + message;
        return false;
    }
    bool Number(const json& j, const std::string& where, float& out) {
        // Times and speeds: finite as a float, and of a size a timer can step through.
        if (!j.is_number() || !std::isfinite(j.get<double>()) ||
            std::fabs(j.get<double>()) > kMaxNumber)
            return Fail(where, "expected a number");
        out = j.get<float>();
        return true;
    }
    bool String(const json& j, const std::string& where, std::string& out) {
        if (!j.is_string()) return Fail(where, "expected a string");
        out = j.get<std::string>();
        return true;
    }
    // An optional member: absent leaves `out` unchanged.
    template <class T>
    bool Optional(const json& obj, const char* key, const std::string& where, T& out) {
        // A member that is present must have the right type: an explicit null is not treated as
        // absent and fails. The type of `out` selects the check at compile time, and anything but
        // float or bool is read as a string.
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        std::string at = where + "." + key;
        if constexpr (std::is_same_v<T, float>) {
            return Number(*it, at, out);
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!it->is_boolean()) return Fail(at, "expected true or false");
            out = it->template get<bool>();
            return true;
        } else {
            return String(*it, at, out);
        }
    }
};

// Adds the keys to `curve` one by one, so after a failure it holds the keys before the bad one and
// must be discarded. Key order in the array is not checked here.
bool ReadKeys(const json& j, const std::string& where, Reader& r, AnimationCurve& curve) {
    if (!j.is_array() || j.empty()) return r.Fail(where, "expected an array of keys");
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = where + "[" + std::to_string(i) + "]";
        const json& k = j[i];
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            return r.Fail(at, "expected [time, value] or [time, value, inTangent, outTangent]");
        // Tangents start at zero, which gives a two-number key its flat tangents. The size check
        // above keeps `c` below 4, within this array.
        float v[4] = {0, 0, 0, 0};
        for (size_t c = 0; c < k.size(); ++c)
            if (!r.Number(k[c], at, v[c])) return false;
        // A negative result is reported as a duplicate time. The times arrive here as floats, so
        // 999999.99 and 1000000 in the text become the same number.
        if (curve.AddKey(Keyframe(v[0], v[1], v[2], v[3])) < 0)
            return r.Fail(at, "two keys at time " + std::to_string(v[0]));
    }
    return true;
}

bool ReadClip(const json& j, const std::string& where, Reader& r, AnimationClip& clip) {
    // Negative stands for "no length given"; SetLength is then not called.
    float length = -1;
    if (!r.Optional(j, "length", where, length)) return false;
    // The presence test separates an explicit -1, which is an error, from the -1 left by an absent
    // member. A length of 0 is accepted.
    if (j.contains("length") && length < 0)
        return r.Fail(where + ".length", "must not be negative");
    if (length >= 0) clip.SetLength(length);
    auto curves = j.find("curves");
    // A clip without curves is valid, but a curve without keys is not.
    if (curves == j.end()) return true;
    if (!curves->is_array()) return r.Fail(where + ".curves", "expected an array");
    for (size_t i = 0; i < curves->size(); ++i) {
        std::string at = where + ".curves[" + std::to_string(i) + "]";
        const json& c = (*curves)[i];
        if (!c.is_object()) return r.Fail(at, "expected an object");
        std::string path, property;
        if (!r.Optional(c, "path", at, path)) return false;
        // Must come before the lookup below: indexing a const JSON object with a key it lacks is
        // undefined behaviour.
        if (!c.contains("property")) return r.Fail(at, "missing \"property\"");
        if (!r.String(c["property"], at + ".property", property)) return false;
        AnimatedProperty prop{};
        if (!ParseAnimatedProperty(property, prop))
            return r.Fail(at + ".property",
                          "unknown property '" + property +
                              "' (localPosition, localEulerAngles or localScale, then .x/.y/.z)");
        if (!c.contains("keys")) return r.Fail(at, "missing \"keys\"");
        AnimationCurve curve;
        if (!ReadKeys(c["keys"], at + ".keys", r, curve)) return false;
        clip.SetCurve(path, prop, std::move(curve));
    }
    return true;
}

}  // namespace

// Parse also calls this on the states read so far, both to refuse duplicates and to resolve names.
// As duplicates are refused, the first match is the only one.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindTrigger(std::string_view name) const {
    for (size_t i = 0; i < triggers_.size(); ++i)
        if (triggers_[i] == name) return static_cast<int>(i);
    return -1;
}

// `error` receives the first problem, prefixed with its place, such as "states[1].clip: no clip
// 'Draw'". The caller gets either a complete controller with all its indices resolved or null.
std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text,
                                                              std::string name,
                                                              std::string& error) {
    // Ours are a few KB, 6 deep; the files are read up to 16 MiB (AnimationTypes).
    constexpr JsonLimits kLimits{
        .maxBytes = size_t{16} * 1024 * 1024, .maxDepth = 32, .maxElements = 1'000'000};
    std::optional<json> parsed = ParseJson(text, "", error, kLimits);
    if (!parsed) return nullptr;
    json doc = std::move(*parsed);
    if (!doc.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->name_ = std::move(name);
    Reader r;

    // For failures a helper has already recorded in `r`; `bad` below is for those found here,
    // which it records first.
    auto fail = [&]() -> std::shared_ptr<AnimatorController> {
        error = r.error;
        return nullptr;
    };
    auto bad = [&](const std::string& where, const std::string& message) {
        r.Fail(where, message);
        return fail();
    };

    if (auto clips = doc.find("clips"); clips != doc.end()) {
        if (!clips->is_array()) return bad("clips", "expected an array");
        for (size_t i = 0; i < clips->size(); ++i) {
            std::string at = "clips[" + std::to_string(i) + "]";
            const json& cj = (*clips)[i];
            std::string clipName;
            if (!cj.is_object()) return bad(at, "expected an object");
            if (!cj.contains("name")) return bad(at, "missing \"name\"");
            if (!r.String(cj["name"], at + ".name", clipName)) return fail();
            // Clip names must be unique, since states refer to them by name. An empty name is
            // accepted here, but a state can't select that clip, because an empty "clip" means
            // none.
            for (const auto& other : c->clips_)
                if (other.name() == clipName)
                    return bad(at + ".name", "a second clip '" + clipName + "'");
            AnimationClip clip(clipName);
            if (!ReadClip(cj, at, r, clip)) return fail();
            c->clips_.push_back(std::move(clip));
        }
    }

    auto states = doc.find("states");
    // At least one state is required, so that index 0, the default when "defaultState" is absent,
    // is valid.
    if (states == doc.end() || !states->is_array() || states->empty())
        return bad("states", "expected a non-empty array");
    for (size_t i = 0; i < states->size(); ++i) {
        std::string at = "states[" + std::to_string(i) + "]";
        const json& sj = (*states)[i];
        if (!sj.is_object()) return bad(at, "expected an object");
        State s;
        if (!sj.contains("name")) return bad(at, "missing \"name\"");
        if (!r.String(sj["name"], at + ".name", s.name)) return fail();
        // Checked before the state is stored, otherwise it would find itself.
        if (c->FindState(s.name) >= 0) return bad(at + ".name", "a second state '" + s.name + "'");
        std::string clipName;
        if (!r.Optional(sj, "clip", at, clipName) || !r.Optional(sj, "loop", at, s.loop) ||
            !r.Optional(sj, "speed", at, s.speed))
            return fail();
        // An empty clip name counts as absent and leaves the index at -1.
        if (!clipName.empty()) {
            for (size_t k = 0; k < c->clips_.size(); ++k)
                if (c->clips_[k].name() == clipName) s.clip = static_cast<int>(k);
            if (s.clip < 0) return bad(at + ".clip", "no clip '" + clipName + "'");
        }
        c->states_.push_back(std::move(s));
    }

    // Read after all the states, so it may name any of them.
    if (auto d = doc.find("defaultState"); d != doc.end()) {
        std::string def;
        if (!r.String(*d, "defaultState", def)) return fail();
        c->defaultState_ = c->FindState(def);
        if (c->defaultState_ < 0) return bad("defaultState", "no state '" + def + "'");
    }

    if (auto ts = doc.find("transitions"); ts != doc.end()) {
        if (!ts->is_array()) return bad("transitions", "expected an array");
        for (size_t i = 0; i < ts->size(); ++i) {
            std::string at = "transitions[" + std::to_string(i) + "]";
            const json& tj = (*ts)[i];
            if (!tj.is_object()) return bad(at, "expected an object");
            std::string from, to, trigger;
            Transition t;
            if (!tj.contains("from") || !tj.contains("to"))
                return bad(at, "needs \"from\" (a state or \"*\") and \"to\"");
            if (!r.String(tj["from"], at + ".from", from) || !r.String(tj["to"], at + ".to", to) ||
                !r.Optional(tj, "trigger", at, trigger) ||
                !r.Optional(tj, "duration", at, t.duration) ||
                !r.Optional(tj, "exitTime", at, t.exitTime))
                return fail();
            // For "*" the index stays -1, meaning any state. The test comes before the lookup, so
            // a state that is itself named "*" can't be given as the only source.
            if (from != "*") {
                t.from = c->FindState(from);
                if (t.from < 0) return bad(at + ".from", "no state '" + from + "'");
            }
            t.to = c->FindState(to);
            if (t.to < 0) return bad(at + ".to", "no state '" + to + "'");
            if (t.duration < 0) return bad(at + ".duration", "must not be negative");
            // Same presence test as for a clip's length: an absent exit time keeps its -1, a
            // written negative one is refused.
            if (tj.contains("exitTime") && t.exitTime < 0)
                return bad(at + ".exitTime", "must not be negative");
            // An explicit negative exit time has been refused above, so a negative value here
            // means none was given. An empty trigger name counts as no trigger.
            if (trigger.empty() && t.exitTime < 0)
                return bad(at, "needs a \"trigger\", an \"exitTime\" or both");
            // Triggers are not declared in the text; each gets the next index at its first use.
            // Transitions using "Pull", "Idle" and "Pull" again get 0, 1 and 0, and the list holds
            // two names.
            if (!trigger.empty()) {
                t.trigger = c->FindTrigger(trigger);
                if (t.trigger < 0) {
                    t.trigger = static_cast<int>(c->triggers_.size());
                    c->triggers_.push_back(trigger);
                }
            }
            // Transitions keep the order of the text.
            c->transitions_.push_back(t);
        }
    }
    return c;
}

}  // namespace engine
