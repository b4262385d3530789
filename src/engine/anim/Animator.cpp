/*
 * Plays an AnimatorController's state machine on a game object, driving transforms, colours and
 * active children from states and parameters. The controller is shared and read-only; the running
 * values sit in params_, layers_, targets_ and lastCounts_, which are indexed like the
 * controller's lists and are rebuilt together by Rebind. LateUpdate calls Advance, which moves
 * each layer's time, writes its pose and then looks for a transition. Transitions, Play and
 * CrossFade all end in Enter, which switches or blends the state. Float and integer setters update
 * bound child counts at once, while bools and triggers are picked up by a later Advance.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderers.h"
#include "engine/resources/ComponentRegistry.h"

namespace Engine {

namespace {
// The article is part of the text because Param builds "is an Int, not a Float" from it.
const char* ParamTypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "a Float";
        case AnimatorParameterType::Int:
            return "an Int";
        case AnimatorParameterType::Bool:
            return "a Bool";
        case AnimatorParameterType::Trigger:
            return "a Trigger";
    }
    return "?";
}

// Exact equality without tolerance; ApplyTrack uses it to skip writes that would change nothing.
bool Near(const Vector3& a, const Vector3& b) {
    return a == b;
}
}  // namespace

// Parameters return to the controller's defaults, not the original's current values. Cached
// targets are not taken over either, since they point at the original's objects.
Animator::Animator(const Animator& other)
    : Component(other),
      controllerPath(other.controllerPath),
      speed(other.speed),
      unscaledTime(other.unscaledTime) {
    // The copy starts fresh from the same controller; it shows its states when it wakes.
    triedLoad_ = other.triedLoad_;
    if (other.controller_) {
        controller_ = other.controller_;
        Rebind();
    }
}

bool Animator::LoadController(const std::string& path) {
    // Set before loading, so a path that fails is not tried again by each later Ready(). After a
    // failure the earlier controller stays in use.
    triedLoad_ = true;
    auto c = AnimatorController::Load(path);
    if (!c) {
        Debug::LogError("Animator on '" + (gameObject() ? gameObject()->name : std::string("?")) +
                        "': cannot use controller \"" + path + "\"");
        return false;
    }
    controllerPath = path;
    SetController(std::move(c));
    return true;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Stops Ready() from loading controllerPath over this choice, even when the controller given
    // is null.
    triedLoad_ = true;
    controller_ = std::move(controller);
    Rebind();
}

void Animator::Rebind() {
    params_.clear();
    layers_.clear();
    targets_.clear();
    lastCounts_.clear();
    if (!controller_) return;
    for (const auto& p : controller_->parameters()) {
        ParamValue v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        // A trigger starts unset, whatever default the controller gives it.
        v.b = p.type == AnimatorParameterType::Bool && p.defaultBool;
        params_.push_back(v);
    }
    targets_.resize(controller_->targets().size());
    // -1 stands for a count not applied yet, so that a first count of 0 still registers as a
    // change and hides the children.
    lastCounts_.assign(controller_->bindings().size(), -1);
    layers_.resize(controller_->layers().size());
    // Parameters and targets must be in place by now: Enter evaluates child counts, writes tracks
    // and raises OnStateEnter.
    for (size_t i = 0; i < layers_.size(); ++i)
        Enter(static_cast<int>(i), controller_->layers()[i].defaultState, 0, 0);
    ApplyBindings();
}

// Loads on first use, so parameters can be set and states played before Awake has run. The
// setters, getters, Play and Advance all come through here.
bool Animator::Ready() {
    if (!controller_ && !triedLoad_ && !controllerPath.empty()) LoadController(controllerPath.path);
    return controller_ != nullptr;
}

// Keeps calls made in every frame from flooding the log. The key prefixes ("p:", "o:", "s:" and so
// on) keep an object and a parameter of the same name apart, so both get reported.
void Animator::WarnOnce(const std::string& key, const std::string& text) {
    if (!warned_.insert(key).second) return;
    Debug::LogWarning("Animator on '" + (gameObject() ? gameObject()->name : std::string("?")) +
                      "': " + text);
}

// Gives the index into params_, or -1 after a warning when the controller, the name or the type
// does not fit. Setters then do nothing and getters return 0 or false.
int Animator::Param(std::string_view name, AnimatorParameterType type, const char* asType) {
    if (!Ready()) {
        WarnOnce("no controller", "no controller; parameter \"" + std::string(name) + "\" is ignored");
        return -1;
    }
    const int p = controller_->FindParameter(name);
    if (p < 0) {
        WarnOnce("p:" + std::string(name), "no parameter \"" + std::string(name) + "\"");
        return -1;
    }
    const auto actual = controller_->parameters()[p].type;
    // GetBool may read a trigger to see whether it is still pending, but SetBool may not write
    // one.
    const bool flagRead = type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger &&
                          std::string_view(asType) == "read";
    if (actual != type && !flagRead) {
        WarnOnce("t:" + std::string(name) + ParamTypeName(type), "parameter \"" + std::string(name) +
                                                                     "\" is " + ParamTypeName(actual) +
                                                                     ", not " + ParamTypeName(type));
        return -1;
    }
    return p;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int p = Param(name, AnimatorParameterType::Float, "write");
    // NaN and infinity are dropped and the old value stays, so conditions, speeds and counts keep
    // working on finite numbers.
    if (p < 0 || !std::isfinite(value)) return;
    params_[p].f = value;
    ApplyBindings();
}
void Animator::SetInteger(std::string_view name, int value) {
    const int p = Param(name, AnimatorParameterType::Int, "write");
    if (p < 0) return;
    params_[p].i = value;
    // Shown children follow at once: code that reads them in the same frame sees the new count.
    ApplyBindings();
}
void Animator::SetBool(std::string_view name, bool value) {
    const int p = Param(name, AnimatorParameterType::Bool, "write");
    if (p >= 0) params_[p].b = value;
}
// A trigger shares the bool field and stays set until a transition that names it fires or
// ResetTrigger clears it; it does not expire after a frame.
void Animator::SetTrigger(std::string_view name) {
    const int p = Param(name, AnimatorParameterType::Trigger, "write");
    if (p >= 0) params_[p].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    const int p = Param(name, AnimatorParameterType::Trigger, "write");
    if (p >= 0) params_[p].b = false;
}
float Animator::GetFloat(std::string_view name) {
    const int p = Param(name, AnimatorParameterType::Float, "read");
    return p < 0 ? 0.f : params_[p].f;
}
int Animator::GetInteger(std::string_view name) {
    const int p = Param(name, AnimatorParameterType::Int, "read");
    return p < 0 ? 0 : params_[p].i;
}
bool Animator::GetBool(std::string_view name) {
    const int p = Param(name, AnimatorParameterType::Bool, "read");
    return p >= 0 && params_[p].b;
}
bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

// Brings each parameter type to one number, so conditions, speeds and child counts can use any of
// them. Bools and triggers count as 1 or 0, and an index outside the list as 0.
float Animator::Numeric(int p) const {
    if (p < 0 || p >= static_cast<int>(params_.size())) return 0;
    switch (controller_->parameters()[p].type) {
        case AnimatorParameterType::Float:
            return params_[p].f;
        case AnimatorParameterType::Int:
            return static_cast<float>(params_[p].i);
        default:
            return params_[p].b ? 1.f : 0.f;
    }
}

// The state's own speed times its parameter: 1.5 with a parameter of 2 runs at 3, and a parameter
// of 0 freezes the state. The animator's overall speed is not included; callers apply it.
float Animator::StateSpeed(const Controller::State& s) const {
    float v = s.speed;
    if (s.speedParameter >= 0) v *= Numeric(s.speedParameter);
    return v;
}

// Time counted in passes: 3 seconds in a 2 second state is 1.5. Relies on a length above 0.
double Animator::Normalized(const Controller::State& s, double time) const {
    return time / s.length;
}

// Every condition must hold. An empty list holds too, which leaves the decision to the exit time,
// or lets the transition fire at the first check when it has none.
bool Animator::ConditionsHold(const Controller::Transition& t) const {
    for (const auto& c : t.conditions) {
        const auto type = controller_->parameters()[c.parameter].type;
        const float v = Numeric(c.parameter);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = params_[c.parameter].b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !params_[c.parameter].b;
                break;
            case AnimatorConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = v < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // Ints are compared as integers, because a float cannot hold every int above
                // 16777216. The threshold is rounded, so 2.9999 matches 3.
                ok = type == AnimatorParameterType::Int
                         ? params_[c.parameter].i == static_cast<int>(std::lround(c.threshold))
                         : v == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = type == AnimatorParameterType::Int
                         ? params_[c.parameter].i != static_cast<int>(std::lround(c.threshold))
                         : v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Tells whether this step, from before to now in seconds, reaches the exit time. In a looping 2
// second state with exit time 0.75, a step from 1.4 to 1.6 goes from 0.7 to 0.8: floor(-0.05) is
// -1 and floor(0.05) is 0, so it counts. The next step to 1.8 does not. In the other case the
// answer stays true once the time has passed.
bool Animator::ExitTimeReached(const Controller::Transition& t, const Controller::State& s, double before,
                               double now) const {
    const double nb = Normalized(s, before), nn = Normalized(s, now);
    // A looping state offers an exit time below 1 once in every pass.
    if (s.loop && t.exitTime < 1) return std::floor(nb - t.exitTime) < std::floor(nn - t.exitTime);
    return nn >= t.exitTime;
}

// List order is priority: the first valid any-state transition wins, then the first of the current
// state. Exit times of any-state transitions are also measured on the current state. Conditions
// and exit time must hold in the same step, so in a loop a late condition waits for the next pass.
const AnimatorController::Transition* Animator::FindTransition(int li, double before) {
    const auto& layer = controller_->layers()[li];
    const auto& ls = layers_[li];
    const auto& s = layer.states[ls.current];
    auto valid = [&](const Controller::Transition& t) {
        return ConditionsHold(t) && (!t.hasExitTime || ExitTimeReached(t, s, before, ls.time));
    };
    for (const auto& t : layer.anyState)
        if ((t.destination != ls.current || t.canTransitionToSelf) && valid(t)) return &t;
    for (const auto& t : s.transitions)
        if (valid(t)) return &t;
    return nullptr;
}

void Animator::Fire(int li, const Controller::Transition& t) {
    // Just the triggers this transition names are used up; others stay pending. They are cleared
    // before Enter, so a trigger set again during OnStateEnter is kept.
    for (const auto& c : t.conditions)
        if (controller_->parameters()[c.parameter].type == AnimatorParameterType::Trigger)
            params_[c.parameter].b = false;
    Enter(li, t.destination, t.offset, t.duration);
}

// Makes a state the layer's current one at once, or starts a blend into it when duration is above
// 0 and a state is already current. normalizedTime is a share of the length: 0.5 in a 4 second
// state starts at 2 seconds.
void Animator::Enter(int li, int state, float normalizedTime, float duration) {
    const auto& s = controller_->layers()[li].states[state];
    auto& ls = layers_[li];
    if (!std::isfinite(normalizedTime)) normalizedTime = 0;
    const double start = static_cast<double>(normalizedTime) * s.length;
    if (duration > 0 && ls.current >= 0) {
        if (ls.next >= 0) {  // a new transition takes over where the running one has got to
            ls.current = ls.next;
            ls.time = ls.nextTime;
        }
        ls.next = state;
        ls.nextTime = start;
        ls.elapsed = 0;
        ls.duration = duration;
        ls.from.clear();
        // Records the values shown right now, one for each track of the destination and in the
        // same order, as ApplyTracks pairs them by index. This keeps the picture continuous even
        // when a running blend is cut short.
        for (const auto& t : s.tracks) ls.from.push_back(ReadTrack(t));
    } else {
        ls.current = state;
        ls.time = start;
        // Also ends any blend still running in this layer.
        ls.next = -1;
        ls.from.clear();
    }
    // Done before the notification, so code in OnStateEnter finds the objects already switched and
    // posed.
    ApplyEntry(li, s);
    OnStateEnter(Info(li, state, start));
}

void Animator::ApplyEntry(int li, const Controller::State& s) {
    if (!gameObject()) return;
    for (const auto& a : s.active)
        if (GameObject* go = Resolve(a.target); go && go->activeSelf() != a.active) go->SetActive(a.active);
    // After the active list, so the child count decides for an object that both of them switch.
    for (const auto& b : s.children) ApplyChildren(b);
    // Writes the pose at once instead of waiting for the next Advance. In a new blend the weight
    // is still 0, so the recorded values are shown.
    ApplyTracks(li);
}

GameObject* Animator::Resolve(int target) {
    if (target < 0 || target >= static_cast<int>(targets_.size()) || !gameObject()) return nullptr;
    Target& t = targets_[target];
    if (!t.looked) {
        // A failed search is remembered as well: a missing object is not looked for again until
        // targets_ is reset. An empty path means the animator's own object.
        t.looked = true;
        const std::string& path = controller_->targets()[target];
        GameObject* go = path.empty() ? gameObject() : gameObject()->Find(path);
        if (!go) WarnOnce("o:" + path, "no object \"" + path + "\"");
        t.object = go;
    }
    return t.object.get();
}

Renderer* Animator::ResolveRenderer(int target) {
    GameObject* go = Resolve(target);
    if (!go) return nullptr;
    Target& t = targets_[target];
    // Has its own flag because transform tracks resolve the object without needing a renderer.
    if (!t.rendererLooked) {
        t.rendererLooked = true;
        t.renderer = go->GetComponent<Renderer>();
        if (!t.renderer) WarnOnce("r:" + go->name, "object \"" + go->name + "\" has no renderer to colour");
    }
    return t.renderer.get();
}

// Reads the value a track currently shows, as the start of a blend. When the target is missing it
// falls back to the first key, so a track must have at least one.
Vector4 Animator::ReadTrack(const Controller::Track& t) {
    using P = Controller::Property;
    if (t.property == P::Color || t.property == P::Tint) {
        Renderer* r = ResolveRenderer(t.target);
        if (!r) return t.keys.front().value;
        if (t.property == P::Tint) {
            // Each of these classes has its own color field, hence the casts; any other renderer
            // falls back to the first key.
            if (auto* m = dynamic_cast<MeshRenderer*>(r)) return m->color;
            if (auto* s = dynamic_cast<SpriteRenderer*>(r)) return s->color;
            if (auto* x = dynamic_cast<TextMesh*>(r)) return x->color;
            return t.keys.front().value;
        }
        // material() is called only when a private material exists; otherwise the shared one is
        // read, or white when there is none.
        if (r->hasPrivateMaterial()) return r->material().GetColor(t.materialProperty);
        return r->sharedMaterial ? r->sharedMaterial->GetColor(t.materialProperty) : Colors::White();
    }
    GameObject* go = Resolve(t.target);
    if (!go) return t.keys.front().value;
    const Transform& tr = go->transform();
    switch (t.property) {
        case P::Position:
            return Vector4(tr.localPosition(), 0);
        // Stored as Euler angles to fit the common Vector4; ApplyTracks turns them back into
        // quaternions for blending.
        case P::Rotation:
            return Vector4(tr.localEulerAngles(), 0);
        default:
            return Vector4(tr.localScale(), 0);
    }
}

void Animator::ApplyTrack(const Controller::Track& t, const Vector4& v) {
    using P = Controller::Property;
    if (t.property == P::Color || t.property == P::Tint) {
        Renderer* r = ResolveRenderer(t.target);
        if (!r) return;
        if (t.property == P::Tint) {
            if (auto* m = dynamic_cast<MeshRenderer*>(r))
                m->color = v;
            else if (auto* s = dynamic_cast<SpriteRenderer*>(r))
                s->color = v;
            else if (auto* x = dynamic_cast<TextMesh*>(r))
                x->color = v;
            return;
        }
        // Setting an unchanged colour would still bump the material's version.
        if (r->hasPrivateMaterial() && r->material().GetColor(t.materialProperty) == v) return;
        r->material().SetColor(t.materialProperty, v);
        return;
    }
    GameObject* go = Resolve(t.target);
    if (!go) return;
    Transform& tr = go->transform();
    const Vector3 xyz(v);
    switch (t.property) {
        case P::Position:
            if (!Near(tr.localPosition(), xyz)) tr.SetLocalPosition(xyz);
            break;
        case P::Rotation: {
            const Quaternion q = QuaternionFromEuler(xyz);
            if (tr.localRotation() != q) tr.SetLocalRotation(q);
            break;
        }
        default:
            if (!Near(tr.localScale(), xyz)) tr.SetLocalScale(xyz);
            break;
    }
}

namespace {
// Maps a state's running time into its keys' range: 5 seconds in a 2 second state is 1 when
// looping and 2 otherwise. The negated test sends NaN to 0 along with negative times.
float TrackTime(const AnimatorController::State& s, double time) {
    if (!(time > 0)) return 0;
    if (s.loop) return static_cast<float>(std::fmod(time, static_cast<double>(s.length)));
    return static_cast<float>(std::min(time, static_cast<double>(s.length)));
}
}  // namespace

// Writes the layer's pose for its present time. During a blend only the destination's tracks are
// written; the state being left stands still at its recorded values, and properties only it
// animates keep what they last showed.
void Animator::ApplyTracks(int li) {
    if (!gameObject()) return;
    const auto& layer = controller_->layers()[li];
    const auto& ls = layers_[li];
    if (ls.current < 0) return;
    if (ls.next < 0) {
        const auto& s = layer.states[ls.current];
        const float t = TrackTime(s, ls.time);
        for (const auto& track : s.tracks) ApplyTrack(track, track.Evaluate(t));
        return;
    }
    // Blend from the pose the transition started at into the destination's moving pose.
    const auto& s = layer.states[ls.next];
    // 0.1 seconds into a 0.4 second blend gives a weight of 0.25.
    const float w =
        ls.duration > 0 ? static_cast<float>(std::clamp(ls.elapsed / ls.duration, 0.0, 1.0)) : 1.f;
    const float t = TrackTime(s, ls.nextTime);
    for (size_t k = 0; k < s.tracks.size(); ++k) {
        const auto& track = s.tracks[k];
        const Vector4 to = track.Evaluate(t);
        if (k >= ls.from.size()) {
            ApplyTrack(track, to);
        } else if (track.property == Controller::Property::Rotation) {
            GameObject* go = Resolve(track.target);
            if (!go) continue;
            // Blended as quaternions to follow the shorter arc: mixing the angles 350 and 10
            // halfway would pass through 180 instead of 0.
            const Quaternion a = QuaternionFromEuler(Vector3(ls.from[k]));
            const Quaternion b = QuaternionFromEuler(Vector3(to));
            go->transform().SetLocalRotation(glm::slerp(a, b, w));
        } else {
            ApplyTrack(track, glm::mix(ls.from[k], to, w));
        }
    }
}

// How many children to show: a fixed count without a parameter, otherwise the parameter divided,
// rounded down and shifted. A value of 7 with divisor 2 and offset 1 gives floor(3.5) + 1 = 4.
int Animator::ShownCount(const Controller::ChildrenBinding& b) const {
    if (b.parameter < 0) return b.count;
    // Clamped in double: a float parameter may hold any value.
    const double n = std::floor(static_cast<double>(Numeric(b.parameter)) / b.divisor) + b.offset;
    return static_cast<int>(std::clamp(n, -1e6, 1e6));
}

void Animator::ApplyChildren(const Controller::ChildrenBinding& b) {
    GameObject* go = Resolve(b.target);
    if (!go) return;
    const int n = ShownCount(b);
    // A copy: components woken by SetActive may change the list.
    const std::vector<GameObject*> children = go->children();
    int index = 0;
    for (GameObject* child : children) {
        // Children without the prefix are neither switched nor counted.
        if (!b.prefix.empty() && child->name.rfind(b.prefix, 0) != 0) continue;
        // The first n matching children are on and the rest off, so n of 0 or less hides them all.
        // With prefix "icon", n = 2 and children icon0, bg, icon1, icon2, the first two icons
        // show, icon2 is hidden and bg is left alone.
        const bool want = index++ < n;
        if (child->activeSelf() != want) child->SetActive(want);
    }
}

void Animator::ApplyBindings() {
    if (!controller_ || !gameObject()) return;
    const auto& bindings = controller_->bindings();
    for (size_t k = 0; k < bindings.size(); ++k) {
        const auto& b = bindings[k];
        const int n = ShownCount(b);
        // The controller-wide bindings act only when their count changes, so children switched by
        // other code in between stay as they are.
        if (lastCounts_[k] == n) continue;
        // Stored before the children are switched, so a nested call from a component woken by
        // SetActive does not repeat the work.
        lastCounts_[k] = n;
        ApplyChildren(b);
    }
    for (size_t li = 0; li < layers_.size(); ++li) {
        // Once a blend has begun, the destination's bindings apply. Fixed counts are left out here
        // because ApplyEntry has already applied them on entry.
        const int state = layers_[li].next >= 0 ? layers_[li].next : layers_[li].current;
        if (state < 0) continue;
        for (const auto& b : controller_->layers()[li].states[state].children)
            if (b.parameter >= 0) ApplyChildren(b);
    }
}

void Animator::Advance(float seconds) {
    if (!Ready()) return;
    // A negative step or speed counts as 0: the animator can stand still but not run backwards as
    // a whole, though a single state can through its own speed.
    const double dt = std::max(0.0, static_cast<double>(seconds) * std::max(0.f, speed));
    if (!std::isfinite(dt)) return;
    // Tested on each pass because code run by a state entry may clear or replace the controller.
    for (size_t i = 0; i < layers_.size() && controller_; ++i) {
        const int li = static_cast<int>(i);
        LayerState& ls = layers_[li];
        if (ls.current < 0) continue;
        const auto& layer = controller_->layers()[li];
        // FindTransition needs the time before the step to see whether an exit time was crossed in
        // it.
        const double before = ls.time;
        ls.time += dt * StateSpeed(layer.states[ls.current]);
        if (ls.next >= 0) {
            ls.nextTime += dt * StateSpeed(layer.states[ls.next]);
            // Counts time without the states' speeds, so a blend lasts as long as its duration
            // says even into a slow or frozen state.
            ls.elapsed += dt;
            if (ls.elapsed >= ls.duration) {
                ls.current = ls.next;
                // The destination keeps the time it ran up during the blend and does not start
                // over.
                ls.time = ls.nextTime;
                ls.next = -1;
                ls.from.clear();
            }
            ApplyTracks(li);
            // No transition is looked for during a blend, nor in the step that ends it; Play and
            // CrossFade can still interrupt.
            continue;
        }
        // The state's pose at its new time first: a state left now still shows its last keys.
        ApplyTracks(li);
        // At most one transition per layer and step, so passing through two states takes two
        // calls.
        if (const auto* t = FindTransition(li, before)) Fire(li, *t);
    }
    ApplyBindings();
}

// Finds the layer that holds the state: -1 searches them all and the first match wins, while 0 and
// above looks in that layer alone. Returns -1 after a warning when there is none.
int Animator::LayerFor(std::string_view stateName, int layer, const char* what) {
    if (!Ready()) {
        WarnOnce("no controller",
                 std::string("no controller; ") + what + " \"" + std::string(stateName) + "\" is ignored");
        return -1;
    }
    const auto& layers = controller_->layers();
    if (layer >= static_cast<int>(layers.size()) || layer < -1) {
        WarnOnce("l:" + std::to_string(layer), "no layer " + std::to_string(layer));
        return -1;
    }
    if (layer >= 0) {
        if (layers[layer].FindState(stateName) >= 0) return layer;
    } else {
        for (size_t i = 0; i < layers.size(); ++i)
            if (layers[i].FindState(stateName) >= 0) return static_cast<int>(i);
    }
    WarnOnce("s:" + std::to_string(layer) + ":" + std::string(stateName),
             "no state \"" + std::string(stateName) + "\"" +
                 (layer >= 0 ? " in layer \"" + layers[layer].name + "\"" : std::string()));
    return -1;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    const int li = LayerFor(stateName, layer, "state");
    if (li < 0) return;
    const int state = controller_->layers()[li].FindState(stateName);
    auto& ls = layers_[li];
    // With KeepTime, a state already playing runs on undisturbed. An explicit time restarts it,
    // and a running blend is cut even when the state being left is the one asked for.
    if (normalizedTime == KeepTime && ls.current == state && ls.next < 0) return;
    Enter(li, state, normalizedTime == KeepTime ? 0.f : normalizedTime, 0);
}

void Animator::CrossFade(std::string_view stateName, float durationSeconds, int layer, float normalizedTime) {
    // Written negated so that NaN is also treated as an immediate switch.
    if (!(durationSeconds > 0)) {
        Play(stateName, layer, normalizedTime);
        return;
    }
    const int li = LayerFor(stateName, layer, "state");
    if (li < 0) return;
    const int state = controller_->layers()[li].FindState(stateName);
    auto& ls = layers_[li];
    // During a blend the destination counts as the present state, so asking for the same state in
    // every frame does not restart the blend.
    if (normalizedTime == KeepTime && (ls.next >= 0 ? ls.next : ls.current) == state) return;
    Enter(li, state, normalizedTime == KeepTime ? 0.f : normalizedTime, durationSeconds);
}

// A plain query: it neither loads the controller nor warns, and answers false while none is set.
bool Animator::HasState(int layer, std::string_view stateName) const {
    if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers().size())) return false;
    return controller_->layers()[layer].FindState(stateName) >= 0;
}
bool Animator::HasState(std::string_view stateName) const {
    for (int i = 0; i < layerCount(); ++i)
        if (HasState(i, stateName)) return true;
    return false;
}

AnimatorStateInfo Animator::Info(int li, int state, double time) const {
    AnimatorStateInfo info;
    // GetNextStateInfo passes -1 outside a transition and then gets the default info.
    if (!controller_ || state < 0) return info;
    const auto& s = controller_->layers()[li].states[state];
    info.name = s.name;
    info.nameHash = s.nameHash;
    info.layer = li;
    // Not wrapped for loops: halfway through the third pass it is 2.5.
    info.normalizedTime = static_cast<float>(Normalized(s, time));
    info.length = s.length;
    info.speed = StateSpeed(s) * speed;
    info.loop = s.loop;
    info.valid = true;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    return Info(layer, layers_[layer].current, layers_[layer].time);
}
AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    return Info(layer, layers_[layer].next, layers_[layer].nextTime);
}
bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].next >= 0;
}
int Animator::layerCount() const {
    return controller_ ? static_cast<int>(controller_->layers().size()) : 0;
}
int Animator::GetLayerIndex(std::string_view layerName) const {
    for (int i = 0; i < layerCount(); ++i)
        if (controller_->layers()[i].name == layerName) return i;
    return -1;
}

void Animator::Awake() {
    if (!controller_) {
        Ready();
        return;
    }
    // Set before the animator had an object (or copied): show the current states now.
    targets_.assign(controller_->targets().size(), Target{});
    // Forgets the applied counts, so the ApplyBindings below switches the children of this object
    // afresh.
    lastCounts_.assign(controller_->bindings().size(), -1);
    for (size_t i = 0; i < layers_.size(); ++i) {
        const int li = static_cast<int>(i);
        const int state = layers_[li].next >= 0 ? layers_[li].next : layers_[li].current;
        // ApplyEntry and not Enter: state times and parameters set before waking are kept, and
        // OnStateEnter is not raised a second time.
        if (state >= 0) ApplyEntry(li, controller_->layers()[li].states[state]);
    }
    ApplyBindings();
}

// Drops the cached objects, so the clone looks its targets up again by path below its own object.
void Animator::RemapReferences(const CloneMap&) {
    if (controller_) targets_.assign(controller_->targets().size(), Target{});
}

void Animator::LateUpdate() {
    // unscaledTime only picks the clock; Advance applies the animator's speed to either one.
    Advance(static_cast<float>(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()));
}

void RegisterAnimComponents() {
    ComponentRegistry::Register<Animator>();
}

}  // namespace Engine
