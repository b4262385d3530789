/*
 * Turns the JSON form of an animator controller into a shared, read-only object, and holds the
 * small lookups and the key interpolation that go with it. Load asks the cache first, then hands
 * the parsed file to FromJson, which lets a ControllerReader fill a fresh controller in place.
 * Names are resolved to indices while reading: parameters come first, since bindings, conditions
 * and speed parameters refer to them, and transition targets are resolved once the states of their
 * layer are known. Sorting the keys of a track during reading is what lets Evaluate walk them in
 * order.
 */
#include <algorithm>
#include <map>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Color.h"
#include "engine/resources/Resources.h"

namespace Engine {

// FNV-1a over the bytes of the name: each byte is XORed in before the multiplication, and the
// 32-bit product wraps on purpose. The result depends on every byte, so case matters.
int AnimatorStringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    // Reading the bytes as unsigned char keeps those above 127 from being sign-extended, which
    // would flip the upper bits of h.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // About half of the 32-bit range comes out negative here, so a negative hash is an ordinary
    // value and not an error mark.
    return static_cast<int>(h);
}

// Exact, case-sensitive search that returns the index into states, or -1. ReadLayer uses it both
// to refuse duplicate names and to turn transition targets into indices.
int AnimatorController::Layer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view paramName) const {
    // The value stored under a name is its position in parameters_, as ReadParameters wrote it. An
    // unknown name gives -1, which must be checked before it is used as an index.
    auto it = parameterIndex_.find(std::string(paramName));
    return it == parameterIndex_.end() ? -1 : it->second;
}

// Needs keys sorted by time, which ReadTrack ensures. Times outside the keys hold the first or
// last value, so a track neither loops nor extrapolates in time by itself.
Vector4 AnimatorController::Track::Evaluate(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Tracks have a handful of keys: a straight walk beats a search.
    size_t i = 1;
    while (i < keys.size() && keys[i].time < time) ++i;
    // The early returns leave only times strictly between the first and last key, so the walk
    // stops inside the list and both neighbours exist. With two keys at time 1, sampling exactly 1
    // gives the earlier one and anything just after starts from the later one, which makes a
    // sudden jump.
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    const float span = b.time - a.time;
    // For keys at 1 and 3 and a time of 1.5, span is 2 and u is 0.25. The guard keeps a zero span
    // from dividing and picks the later key instead.
    const float u = span > 0 ? (time - a.time) / span : 1.f;
    // The ease bends u before the mix. glm::mix does not clamp its factor, so an ease that returns
    // a value outside 0..1 carries the result beyond the two keys.
    return glm::mix(a.value, b.value, Easing::Evaluate(ease, u));
}

namespace {

// These spellings are part of the file format: Lookup compares them exactly, so renaming an entry
// makes existing files fall back to the default ease with a warning.
const std::pair<const char*, Ease> EaseNames[] = {
    {"Linear", Ease::Linear},           {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},           {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},       {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},         {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},   {"InExpo", Ease::InExpo},
    {"OutExpo", Ease::OutExpo},         {"InOutExpo", Ease::InOutExpo},
    {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},     {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},   {"InOutElastic", Ease::InOutElastic},
    {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
};

// The order matters only for messages, where Known lists the names as they stand here.
const std::pair<const char*, AnimatorParameterType> TypeNames[] = {
    {"Float", AnimatorParameterType::Float},
    {"Int", AnimatorParameterType::Int},
    {"Bool", AnimatorParameterType::Bool},
    {"Trigger", AnimatorParameterType::Trigger},
};

// If and IfNot go with Bool and Trigger parameters, the other four with Float and Int.
// ReadTransition enforces that split, so a new mode has to be placed on one side there too.
const std::pair<const char*, AnimatorConditionMode> ModeNames[] = {
    {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
    {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
    {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual},
};

// The property chosen here also decides which value forms ReadValue accepts for the keys of the
// track.
const std::pair<const char*, AnimatorController::Property> PropertyNames[] = {
    {"position", AnimatorController::Property::Position},
    {"rotation", AnimatorController::Property::Rotation},
    {"scale", AnimatorController::Property::Scale},
    {"color", AnimatorController::Property::Color},
    {"tint", AnimatorController::Property::Tint},
};

// Writes out only on a match. Callers rely on that: after an unknown name the target still holds
// its earlier value, as with the ease of a track.
template <class E, size_t N>
bool Lookup(const std::pair<const char*, E> (&table)[N], const std::string& name, E& out) {
    for (const auto& [n, v] : table)
        if (name == n) {
            out = v;
            return true;
        }
    return false;
}

// Joins the names of a table for a warning, so the message follows the table by itself. TypeNames
// gives "Float, Int, Bool, Trigger".
template <class E, size_t N>
std::string Known(const std::pair<const char*, E> (&table)[N]) {
    std::string s;
    for (const auto& [n, v] : table) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

// Keeps quoted JSON in warnings to 40 bytes: a dump of 41 bytes is cut to its first 37 plus three
// dots, while one of exactly 40 stays whole.
std::string Short(const nlohmann::json& j) {
    std::string s = j.dump();
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

}  // namespace

// Reads the JSON form; every problem is one warning and the part it concerns is left out.
class ControllerReader {
public:
    // Keeps a reference to the controller, which must outlive the reader. The label is put in
    // front of each message.
    ControllerReader(AnimatorController& c, std::string label) : c_(c), label_(std::move(label)) {}

    // The where part is a path into the JSON, built up by the callers, such as
    // "layers[0].states[2].tracks[1]", so that an author can find the spot.
    void Warn(const std::string& where, const std::string& problem) {
        Debug::LogWarning(label_ + ": " + where + ": " + problem);
    }

    // Returns false only when the root is not an object. Lesser problems still give a controller,
    // possibly one without layers, so true does not mean that everything was read.
    bool Read(const nlohmann::json& j) {
        if (!j.is_object()) {
            Debug::LogError(label_ + ": an animator controller must be a JSON object");
            return false;
        }
        // Unknown keys are reported to catch misspellings, but reading goes on. "comment" is
        // accepted silently so that files can carry notes.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "parameters" && it.key() != "bindings" && it.key() != "layers" &&
                it.key() != "comment")
                Warn("top level", "unknown key \"" + it.key() + "\"");
        // Has to run before the bindings and layers, because ParameterOf finds only parameters
        // that are already registered.
        ReadParameters(j);
        if (auto* b = List(j, "bindings", "top level"))
            for (size_t i = 0; i < b->size(); ++i) {
                AnimatorController::ChildrenBinding cb;
                // A binding at the top level must name a parameter; the fixed "count" form is open
                // only to the showChildren lists of states.
                if (ReadChildren((*b)[i], "bindings[" + std::to_string(i) + "]", true, cb))
                    c_.bindings_.push_back(cb);
            }
        if (auto* layers = List(j, "layers", "top level"))
            for (size_t i = 0; i < layers->size(); ++i)
                ReadLayer((*layers)[i], "layers[" + std::to_string(i) + "]");
        return true;
    }

private:
    // Gives null both for a missing key and for a value of the wrong kind, but warns only about
    // the latter, so optional lists can be left out quietly. The pointer refers into j and lives
    // no longer than the document.
    const nlohmann::json* List(const nlohmann::json& j, const char* key, const std::string& where) {
        auto it = j.find(key);
        if (it == j.end()) return nullptr;
        if (!it->is_array()) {
            Warn(where, std::string("\"") + key + "\" must be a list, got " + Short(*it));
            return nullptr;
        }
        return &*it;
    }
    // Like the three readers after it, this returns false without a warning when the key is
    // absent, warns when the value is of the wrong kind, and leaves out untouched in both cases.
    // Callers set defaults beforehand and often ignore the result.
    bool Number(const nlohmann::json& j, const char* key, const std::string& where, float& out) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        // The test is made on the double, before narrowing to float. The limit of 1e9 also keeps
        // the cast to int in Integer within range, since an int reaches about 2.1e9.
        if (!it->is_number() || !std::isfinite(it->get<double>()) || std::abs(it->get<double>()) > 1e9) {
            Warn(where, std::string("\"") + key + "\" must be a number, got " + Short(*it));
            return false;
        }
        out = it->get<float>();
        return true;
    }
    bool Integer(const nlohmann::json& j, const char* key, const std::string& where, int& out) {
        float f = 0;
        if (!Number(j, key, where, f)) return false;
        // 3.0 passes as 3, while 2.5 is refused rather than rounded. The const j[key] in the
        // message needs an existing key, which the success of Number has just shown.
        if (std::floor(f) != f) {
            Warn(where, std::string("\"") + key + "\" must be a whole number, got " + Short(j[key]));
            return false;
        }
        out = static_cast<int>(f);
        return true;
    }
    // Only true and false count; a 0 or 1 is reported instead of converted.
    bool Flag(const nlohmann::json& j, const char* key, const std::string& where, bool& out) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        if (!it->is_boolean()) {
            Warn(where, std::string("\"") + key + "\" must be true or false, got " + Short(*it));
            return false;
        }
        out = it->get<bool>();
        return true;
    }
    // An empty text is a success here. Callers that need a real name, such as those for parameters
    // and states, test for emptiness themselves.
    bool Text(const nlohmann::json& j, const char* key, const std::string& where, std::string& out) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        if (!it->is_string()) {
            Warn(where, std::string("\"") + key + "\" must be a text, got " + Short(*it));
            return false;
        }
        out = it->get<std::string>();
        return true;
    }
    // Gives each distinct path one index in targets_, in order of first use, so tracks, active
    // entries and child bindings on the same path share it. Entries are never removed while
    // reading, which keeps indices handed out earlier valid.
    int Target(const std::string& path) {
        for (size_t i = 0; i < c_.targets_.size(); ++i)
            if (c_.targets_[i] == path) return static_cast<int>(i);
        c_.targets_.push_back(path);
        return static_cast<int>(c_.targets_.size() - 1);
    }
    // Warns about an unknown name and passes on the -1. Conditions and child bindings are then
    // rejected, whereas a state keeps the -1 as having no speed parameter.
    int ParameterOf(const std::string& name, const std::string& where) {
        int p = c_.FindParameter(name);
        if (p < 0) Warn(where, "no parameter \"" + name + "\"");
        return p;
    }

    void ReadParameters(const nlohmann::json& j) {
        auto* list = List(j, "parameters", "top level");
        if (!list) return;
        for (size_t i = 0; i < list->size(); ++i) {
            const auto& p = (*list)[i];
            const std::string where = "parameters[" + std::to_string(i) + "]";
            if (!p.is_object()) {
                Warn(where, "expected {\"name\": .., \"type\": ..}, got " + Short(p));
                continue;
            }
            AnimatorController::Parameter param;
            std::string type;
            // Skipping with continue leaves no gap in the indices, because a parameter gets its
            // index only when it is stored at the end of the loop.
            if (!Text(p, "name", where, param.name) || param.name.empty()) {
                Warn(where, "a parameter needs a name");
                continue;
            }
            if (!Text(p, "type", where, type) || !Lookup(TypeNames, type, param.type)) {
                Warn(where, "\"type\" must be one of " + Known(TypeNames));
                continue;
            }
            // Keeping the first declaration leaves the name and its index paired one to one;
            // storing the second would make the first one unreachable by name.
            if (c_.parameterIndex_.count(param.name)) {
                Warn(where, "parameter \"" + param.name + "\" is declared twice; the first one counts");
                continue;
            }
            if (p.contains("default")) {
                // The type picks the field that is filled, so it has to be known by now. Bool and
                // Trigger share defaultBool. A default of the wrong kind is reported, and the
                // parameter stays with its built-in one.
                switch (param.type) {
                    case AnimatorParameterType::Float:
                        Number(p, "default", where, param.defaultFloat);
                        break;
                    case AnimatorParameterType::Int:
                        Integer(p, "default", where, param.defaultInt);
                        break;
                    default:
                        Flag(p, "default", where, param.defaultBool);
                        break;
                }
            }
            // The size before the push is the index the parameter is about to get, 0 for the
            // first. The name has to be copied into the map before param is moved from.
            c_.parameterIndex_[param.name] = static_cast<int>(c_.parameters_.size());
            c_.parameters_.push_back(std::move(param));
        }
    }

    // Serves both the top-level bindings and the showChildren lists of states. The number of
    // children comes from a parameter or, where needParameter is false, from a fixed count.
    bool ReadChildren(const nlohmann::json& j, const std::string& where, bool needParameter,
                      AnimatorController::ChildrenBinding& out) {
        if (!j.is_object()) {
            Warn(where, "expected {\"path\": .., \"parameter\": ..}, got " + Short(j));
            return false;
        }
        std::string path, param;
        if (!Text(j, "path", where, path)) {
            Warn(where, "\"path\" of the object whose children are shown is missing");
            return false;
        }
        out.target = Target(path);
        // A text "parameter" wins over "count": if it names something unknown or of an unsuitable
        // type, the entry is rejected and the count is not tried.
        if (Text(j, "parameter", where, param)) {
            out.parameter = ParameterOf(param, where);
            if (out.parameter < 0) return false;
            if (c_.parameters_[out.parameter].type != AnimatorParameterType::Int &&
                c_.parameters_[out.parameter].type != AnimatorParameterType::Float) {
                Warn(where, "parameter \"" + param + "\" must be an Int or a Float");
                return false;
            }
        } else if (needParameter || !Integer(j, "count", where, out.count)) {
            Warn(where,
                 needParameter ? "a binding needs a \"parameter\"" : "needs a \"count\" or a \"parameter\"");
            return false;
        }
        Integer(j, "offset", where, out.offset);
        // A divisor of 0 or below is reported and replaced by 1, and the binding is kept. An
        // absent or unreadable divisor leaves the default alone.
        if (Integer(j, "divisor", where, out.divisor) && out.divisor < 1) {
            Warn(where, "\"divisor\" must be at least 1");
            out.divisor = 1;
        }
        Text(j, "prefix", where, out.prefix);
        return true;
    }

    // Which forms are allowed depends on the property: a colour takes a text or 3 to 4 numbers, a
    // scale one number or three, position and rotation exactly three.
    bool ReadValue(const nlohmann::json& v, AnimatorController::Property prop, const std::string& where,
                   Vector4& out) {
        using P = AnimatorController::Property;
        const bool colour = prop == P::Color || prop == P::Tint;
        if (colour && v.is_string()) {
            auto c = Colors::Parse(v.get<std::string>());
            if (!c) {
                Warn(where, "not a colour: " + Short(v));
                return false;
            }
            out = *c;
            return true;
        }
        // One number means a uniform scale: 2 becomes (2, 2, 2, 0).
        if (prop == P::Scale && v.is_number()) {
            const float s = v.get<float>();
            out = {s, s, s, 0};
            return std::isfinite(s);
        }
        const size_t want = colour ? 4 : 3;
        if (v.is_array() && (v.size() == want || (colour && v.size() == 3))) {
            // The last component is preset to 1, so a colour given as [1, 0, 0] comes out opaque
            // as (1, 0, 0, 1). Only as many components as the list holds are overwritten.
            out = {0, 0, 0, 1};
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_number() || !std::isfinite(v[i].get<double>())) {
                    Warn(where, "expected numbers, got " + Short(v));
                    return false;
                }
                out[static_cast<int>(i)] = v[i].get<float>();
            }
            return true;
        }
        Warn(where, std::string("expected ") +
                        (colour ? "a colour \"#RRGGBB\" or [r, g, b, a]" : "[x, y, z]") + ", got " +
                        Short(v));
        return false;
    }

    // Returns true only for a track with at least one usable key, in time order. Both Evaluate and
    // the length computation in ReadState build on this.
    bool ReadTrack(const nlohmann::json& j, const std::string& where, AnimatorController::Track& t) {
        if (!j.is_object()) {
            Warn(where, "expected a track {\"path\": .., \"property\": .., \"keys\": ..}, got " + Short(j));
            return false;
        }
        std::string path, prop, ease;
        // The result is ignored because "path" is optional: without it the track is registered
        // under an empty path.
        Text(j, "path", where, path);
        t.target = Target(path);
        // The property must be settled before the keys, since ReadValue needs it to judge each
        // value.
        if (!Text(j, "property", where, prop) || !Lookup(PropertyNames, prop, t.property)) {
            Warn(where, "\"property\" must be one of " + Known(PropertyNames));
            return false;
        }
        Text(j, "materialProperty", where, t.materialProperty);
        // An unknown ease does not cost the track: t.ease simply keeps its default.
        if (Text(j, "ease", where, ease) && !Lookup(EaseNames, ease, t.ease))
            Warn(where, "unknown ease \"" + ease + "\"; Linear is used");
        auto* keys = List(j, "keys", where);
        if (!keys || keys->empty()) {
            Warn(where, "a track needs \"keys\": [[time, value], ..]");
            return false;
        }
        for (size_t i = 0; i < keys->size(); ++i) {
            const auto& k = (*keys)[i];
            const std::string at = where + ".keys[" + std::to_string(i) + "]";
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !std::isfinite(k[0].get<double>())) {
                Warn(at, "expected [time, value], got " + Short(k));
                continue;
            }
            AnimatorController::Key key;
            // Negative times are moved to 0, so several keys can meet there. A key at -0.5 and one
            // at 0 then share the time 0 in file order.
            key.time = std::max(0.f, k[0].get<float>());
            // A bad value costs only its own key; the remaining ones still form the track.
            if (ReadValue(k[1], t.property, at, key.value)) t.keys.push_back(key);
        }
        // All keys may have been refused even though the list was not empty. Such a track must not
        // get through, because ReadState calls back() on its keys.
        if (t.keys.empty()) return false;
        // Files may list keys in any order. The sort has to be stable: keys with equal times keep
        // their file order, which decides the value before and after a jump.
        std::stable_sort(t.keys.begin(), t.keys.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        return true;
    }

    // A transition before its destination is known: the name is kept aside.
    struct Pending {
        AnimatorController::Transition t;
        std::string to;
        // Kept so that a missing destination, found only after all the states are read, can still
        // be reported at its place in the JSON.
        std::string where;
    };

    // One bad condition rejects the whole transition, as leaving out just that condition would let
    // it fire on fewer demands than the file states. The destination stays open until ReadLayer
    // resolves it.
    bool ReadTransition(const nlohmann::json& j, const std::string& where, Pending& out) {
        if (!j.is_object()) {
            Warn(where, "expected a transition {\"to\": .., ..}, got " + Short(j));
            return false;
        }
        out.where = where;
        if (!Text(j, "to", where, out.to)) {
            Warn(where, "a transition needs \"to\"");
            return false;
        }
        auto& t = out.t;
        // There is no separate switch: a readable "exitTime" turns the exit time on, and an absent
        // or malformed one leaves it off.
        t.hasExitTime = Number(j, "exitTime", where, t.exitTime);
        if (Number(j, "duration", where, t.duration)) t.duration = std::max(0.f, t.duration);
        Number(j, "offset", where, t.offset);
        Flag(j, "canTransitionToSelf", where, t.canTransitionToSelf);
        if (auto* conds = List(j, "conditions", where))
            for (size_t i = 0; i < conds->size(); ++i) {
                const auto& c = (*conds)[i];
                const std::string at = where + ".conditions[" + std::to_string(i) + "]";
                std::string param, mode;
                AnimatorController::Condition cond;
                if (!c.is_object() || !Text(c, "parameter", at, param)) {
                    Warn(at, "expected {\"parameter\": .., \"mode\": .., \"threshold\": ..}");
                    return false;
                }
                cond.parameter = ParameterOf(param, at);
                if (cond.parameter < 0) return false;
                if (!Text(c, "mode", at, mode) || !Lookup(ModeNames, mode, cond.mode)) {
                    Warn(at, "\"mode\" must be one of " + Known(ModeNames));
                    return false;
                }
                // The index is known to be valid here, since a negative one has already ended the
                // function.
                const auto type = c_.parameters_[cond.parameter].type;
                const bool flag =
                    type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
                const bool flagMode =
                    cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
                // Flag parameters go with flag modes and numbers with comparisons. "Greater" on a
                // Bool gives flag true and flagMode false, so it is refused.
                if (flag != flagMode) {
                    Warn(at, "mode " + mode + " does not suit parameter \"" + param +
                                 "\"; the transition is left out");
                    return false;
                }
                // Comparisons must state their threshold instead of silently comparing with a
                // default. If and IfNot never look for one.
                if (!flagMode && !Number(c, "threshold", at, cond.threshold)) {
                    Warn(at, "mode " + mode + " needs a \"threshold\"");
                    return false;
                }
                t.conditions.push_back(cond);
            }
        // This also catches a "conditions" entry that was not a list or was empty. An exit time of
        // 0 is enough to pass.
        if (t.conditions.empty() && !t.hasExitTime) {
            Warn(where,
                 "a transition with neither conditions nor exit time would never wait; it is left out");
            return false;
        }
        return true;
    }

    // Fills everything but the name and its hash, which ReadLayer has set. Transitions go to
    // pending because they may lead to states further down the list.
    void ReadState(const nlohmann::json& j, const std::string& where, AnimatorController::State& s,
                   std::vector<Pending>& pending) {
        Flag(j, "loop", where, s.loop);
        if (Number(j, "length", where, s.length)) {
            if (s.length <= 0) {
                Warn(where, "\"length\" must be above 0");
                // The fallback of 1 does not set authoredLength, so the tracks read below may
                // still replace it.
                s.length = 1;
            } else {
                s.authoredLength = true;
            }
        }
        Number(j, "speed", where, s.speed);
        std::string sp;
        if (Text(j, "speedParameter", where, sp)) {
            // Unlike in a condition, a wrong parameter here costs only the link: the state is kept
            // with -1.
            s.speedParameter = ParameterOf(sp, where);
            if (s.speedParameter >= 0 &&
                c_.parameters_[s.speedParameter].type != AnimatorParameterType::Float) {
                Warn(where, "\"speedParameter\" must name a Float parameter");
                s.speedParameter = -1;
            }
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_object()) {
                Warn(where, "\"active\" must be {\"path\": true/false, ..}");
            } else {
                // Each key is an object path and each value its flag; an entry of the wrong kind
                // is skipped alone.
                for (auto a = it->begin(); a != it->end(); ++a) {
                    if (!a->is_boolean()) {
                        Warn(where + ".active." + a.key(), "expected true or false, got " + Short(*a));
                        continue;
                    }
                    s.active.push_back({Target(a.key()), a->get<bool>()});
                }
            }
        }
        if (auto* list = List(j, "showChildren", where))
            for (size_t i = 0; i < list->size(); ++i) {
                AnimatorController::ChildrenBinding b;
                if (ReadChildren((*list)[i], where + ".showChildren[" + std::to_string(i) + "]", false, b))
                    s.children.push_back(b);
            }
        float longest = 0;
        if (auto* list = List(j, "tracks", where))
            for (size_t i = 0; i < list->size(); ++i) {
                AnimatorController::Track t;
                if (ReadTrack((*list)[i], where + ".tracks[" + std::to_string(i) + "]", t)) {
                    // The keys are sorted, so the last one has the latest time of the track.
                    longest = std::max(longest, t.keys.back().time);
                    s.tracks.push_back(std::move(t));
                }
            }
        // Without a length of its own the state lasts as long as its longest track: tracks ending
        // at 0.5 and 1.2 give 1.2. If all keys sit at time 0, the length already in s stays, so it
        // does not become 0.
        if (!s.authoredLength && longest > 0) s.length = longest;
        if (auto* list = List(j, "transitions", where))
            for (size_t i = 0; i < list->size(); ++i) {
                Pending p;
                if (ReadTransition((*list)[i], where + ".transitions[" + std::to_string(i) + "]", p))
                    pending.push_back(std::move(p));
            }
    }

    // Works in two passes: first all states, then the transitions, so that these may point
    // forward, backward or to their own state. The layer is built locally and added only when
    // complete.
    void ReadLayer(const nlohmann::json& j, const std::string& where) {
        if (!j.is_object()) {
            Warn(where, "expected a layer {\"name\": .., \"states\": ..}, got " + Short(j));
            return;
        }
        AnimatorController::Layer layer;
        Text(j, "name", where, layer.name);
        // Counts the layers kept so far, not the position in the file: if layers[0] was left out,
        // an unnamed layers[1] becomes "Layer 0".
        if (layer.name.empty()) layer.name = "Layer " + std::to_string(c_.layers_.size());
        // Runs parallel to layer.states. A skipped state adds to neither, and a kept one must add
        // to both, or transitions would end up on the wrong state.
        std::vector<std::vector<Pending>> pending;  // per state
        if (auto* states = List(j, "states", where))
            for (size_t i = 0; i < states->size(); ++i) {
                const auto& sj = (*states)[i];
                const std::string at = where + ".states[" + std::to_string(i) + "]";
                AnimatorController::State s;
                if (!sj.is_object() || !Text(sj, "name", at, s.name) || s.name.empty()) {
                    Warn(at, "a state needs a name");
                    continue;
                }
                // FindState returns the first match, so a second state of the same name could
                // never be a transition target.
                if (layer.FindState(s.name) >= 0) {
                    Warn(at, "state \"" + s.name + "\" is declared twice; the first one counts");
                    continue;
                }
                s.nameHash = AnimatorStringToHash(s.name);
                std::vector<Pending> p;
                ReadState(sj, at, s, p);
                layer.states.push_back(std::move(s));
                pending.push_back(std::move(p));
            }
        // Past this point index 0 is valid, which the fallback for the default state depends on.
        if (layer.states.empty()) {
            Warn(where, "a layer needs at least one state; it is left out");
            return;
        }
        // Turns the kept names into state indices. An unknown name drops only its own transition,
        // so each stored destination is a valid index into the states of this layer.
        auto resolve = [&](std::vector<Pending>& list, std::vector<AnimatorController::Transition>& into) {
            for (auto& p : list) {
                p.t.destination = layer.FindState(p.to);
                if (p.t.destination < 0)
                    Warn(p.where, "no state \"" + p.to + "\" in layer \"" + layer.name + "\"");
                else
                    into.push_back(p.t);
            }
        };
        for (size_t i = 0; i < layer.states.size(); ++i) resolve(pending[i], layer.states[i].transitions);
        std::vector<Pending> any;
        if (auto* list = List(j, "anyState", where))
            for (size_t i = 0; i < list->size(); ++i) {
                Pending p;
                if (ReadTransition((*list)[i], where + ".anyState[" + std::to_string(i) + "]", p))
                    any.push_back(std::move(p));
            }
        // These destinations may name any state of the layer, just as those of ordinary
        // transitions.
        resolve(any, layer.anyState);
        std::string def;
        if (Text(j, "defaultState", where, def)) {
            // The -1 of a failed search is replaced at once, so it never gets into the stored
            // layer.
            layer.defaultState = layer.FindState(def);
            if (layer.defaultState < 0) {
                Warn(where, "no state \"" + def + "\" for \"defaultState\"; the first state is used");
                layer.defaultState = 0;
            }
        }
        c_.layers_.push_back(std::move(layer));
    }

    AnimatorController& c_;
    std::string label_;
};

// Gives null when the root is not an object or when reading throws; the half-filled controller is
// then released with c. On success callers get it as const, so a cached controller can be shared
// without one user changing it for another.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& json,
                                                                       const std::string& label) {
    auto c = std::make_shared<AnimatorController>();
    c->name_ = label;
    ControllerReader reader(*c, label);
    try {
        if (!reader.Read(json)) return nullptr;
    } catch (const std::exception& e) {
        // The reader checks kinds before it reads; this is the last guard against a bad file.
        Debug::LogError(label + ": unreadable animator controller: " + e.what());
        return nullptr;
    }
    return c;
}

namespace {
// Created on first use, which avoids depending on the initialization order of static objects in
// other source files.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;
    return cache;
}
}  // namespace

// Repeated calls with the same path give the same object. The key is the path exactly as written,
// so two spellings of one file are loaded separately.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto json = Resources::LoadJson(path);
    if (!json) return nullptr;
    auto c = FromJson(*json, path);
    // Failures are not remembered, so a later call reads the file again and can succeed once it
    // has been corrected.
    if (c) cache[path] = c;
    return c;
}

// Drops only the references of the cache. Controllers still held elsewhere live on, and the next
// Load of their path builds a separate object.
void AnimatorController::ClearCache() {
    Cache().clear();
}

}  // namespace Engine
