#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "engine/tween/Ease.h"

// Animation state machines without skeletons: states switch objects on and off, move, turn and scale
// them along keyframes, colour their materials and show as many children as a parameter says. The
// controller format is described in content/Animators/README.md.
namespace Engine {

class Renderer;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// Stable 32-bit hash of a state or parameter name (FNV-1a).
int AnimatorStringToHash(std::string_view name);

// A controller asset, immutable once read and shared by every animator that uses it.
class AnimatorController {
public:
    struct Parameter {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float defaultFloat = 0;
        int defaultInt = 0;
        bool defaultBool = false;
    };
    struct Condition {
        int parameter = -1;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0;
    };
    struct Transition {
        int destination = -1;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1;                // normalized time of the source state
        float duration = 0;                // seconds
        float offset = 0;                  // normalized start time in the destination
        bool canTransitionToSelf = false;  // any-state transitions only
    };
    enum class Property { Position, Rotation, Scale, Color, Tint };
    struct Key {
        float time = 0;
        Vector4 value{0, 0, 0, 0};
    };
    struct Track {
        int target = -1;  // index into targets()
        Property property = Property::Position;
        std::string materialProperty = "_BaseColor";
        Ease ease = Ease::Linear;
        std::vector<Key> keys;  // sorted by time
        Vector4 Evaluate(float time) const;
    };
    struct ActiveSetting {
        int target = -1;
        bool active = true;
    };
    // Shows the first N matching children of the target and hides the other matching ones:
    // N = count, or floor(parameter / divisor) + offset when a parameter is named.
    struct ChildrenBinding {
        int target = -1;
        int parameter = -1;
        int count = 0;
        int offset = 0;
        int divisor = 1;
        std::string prefix;  // only children whose names start with it take part
    };
    struct State {
        std::string name;
        int nameHash = 0;
        float length = 1;  // seconds
        bool loop = true;
        float speed = 1;
        int speedParameter = -1;  // a float parameter multiplying the speed
        bool authoredLength = false;
        std::vector<ActiveSetting> active;
        std::vector<ChildrenBinding> children;
        std::vector<Track> tracks;
        std::vector<Transition> transitions;
    };
    struct Layer {
        std::string name;
        int defaultState = 0;
        std::vector<State> states;
        std::vector<Transition> anyState;
        int FindState(std::string_view name) const;
    };

    // Reads a controller; problems are logged with `label` and the faulty part is left out. Nothing when
    // the text is not a controller at all.
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& json,
                                                              const std::string& label);
    // content/<path>.json through Resources, cached by path (failed loads are not cached).
    static std::shared_ptr<const AnimatorController> Load(const std::string& path);
    static void ClearCache();

    const std::string& name() const { return name_; }
    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<Layer>& layers() const { return layers_; }
    const std::vector<ChildrenBinding>& bindings() const { return bindings_; }
    // Object paths below the animator's object ("" is the object itself).
    const std::vector<std::string>& targets() const { return targets_; }
    int FindParameter(std::string_view name) const;

private:
    friend class ControllerReader;
    std::string name_;
    std::vector<Parameter> parameters_;
    std::vector<Layer> layers_;
    std::vector<ChildrenBinding> bindings_;
    std::vector<std::string> targets_;
    std::unordered_map<std::string, int> parameterIndex_;
};

struct AnimatorStateInfo {
    std::string name;
    int nameHash = 0;
    int layer = 0;
    // Loops counted: 2.25 is a quarter into the third pass of a looping state.
    float normalizedTime = 0;
    float length = 0;  // seconds at speed 1
    float speed = 1;
    bool loop = false;
    bool valid = false;  // false when the layer has no state (no controller, bad layer)
    bool IsName(std::string_view n) const { return valid && n == name; }
};

class Animator : public Component {
    ENGINE_COMPONENT(Animator)
public:
    // Play and CrossFade with this time keep a state that is already current where it is.
    static constexpr float KeepTime = -std::numeric_limits<float>::infinity();

    Animator() = default;
    // Copies the settings; the copy starts from the controller's defaults.
    Animator(const Animator& other);
    Animator& operator=(const Animator&) = delete;

    AssetPath controllerPath;
    // Multiplies every state's speed; below 0 counts as 0.
    float speed = 1;
    // Runs on real frame time, untouched by the game's time scale.
    bool unscaledTime = false;

    void Serialize(FieldReader& f) {
        f("controller", controllerPath)("speed", speed)("unscaledTime", unscaledTime);
    }

    // Loads and uses a controller asset; false (logged) when it cannot be read.
    bool LoadController(const std::string& path);
    // Uses a controller (null detaches): parameters take their defaults, layers enter their default
    // states and show them at once.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    // Parameters back to defaults and every layer in its default state.
    void Rebind();

    // Unknown names, or a parameter of another type, log a warning once per animator and change nothing.
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name);
    int GetInteger(std::string_view name);
    // Also reads a trigger (set and not yet consumed).
    bool GetBool(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // Jumps to a state now (cancelling a running transition) and shows its pose at once. Without a time a
    // state that is already playing goes on and another one starts at 0. Layer -1 takes the first layer
    // that has the state.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = KeepTime);
    // Blends into a state over `durationSeconds`.
    void CrossFade(std::string_view stateName, float durationSeconds, int layer = -1,
                   float normalizedTime = KeepTime);
    bool HasState(int layer, std::string_view stateName) const;
    bool HasState(std::string_view stateName) const;

    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    // The destination of a running transition (invalid when there is none).
    AnimatorStateInfo GetNextStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    int layerCount() const;
    int GetLayerIndex(std::string_view layerName) const;

    // Raised when a layer enters a state (at the start of a transition into it, on Play, on Rebind).
    Event<const AnimatorStateInfo&> OnStateEnter;

    // One step of `seconds` (before `speed`). The frame loop steps every active, enabled animator in
    // LateUpdate, after the Updates that set its parameters, with the frame's game (or real) time.
    void Advance(float seconds);

    static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    void Awake() override;
    void LateUpdate() override;
    // Paths are looked up again in the copied hierarchy.
    void RemapReferences(const CloneMap&) override;

private:
    using Controller = AnimatorController;
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Target {
        Ref<GameObject> object;
        Ref<Renderer> renderer;
        bool looked = false;
        bool rendererLooked = false;
    };
    struct LayerState {
        int current = -1;
        // Seconds into the state; doubles, so a state playing for days keeps its precision.
        double time = 0;
        int next = -1;  // transition destination
        double nextTime = 0;
        double elapsed = 0;
        float duration = 0;
        std::vector<Vector4> from;  // the destination tracks' values when the transition began
    };

    bool Ready();
    int Param(std::string_view name, AnimatorParameterType type, const char* asType);
    void WarnOnce(const std::string& key, const std::string& text);
    float Numeric(int parameter) const;
    float StateSpeed(const Controller::State& s) const;
    double Normalized(const Controller::State& s, double time) const;
    bool ConditionsHold(const Controller::Transition& t) const;
    bool ExitTimeReached(const Controller::Transition& t, const Controller::State& s, double before,
                         double now) const;
    const Controller::Transition* FindTransition(int layerIndex, double before);
    void Fire(int layerIndex, const Controller::Transition& t);
    void Enter(int layerIndex, int state, float normalizedTime, float duration);
    void ApplyEntry(int layerIndex, const Controller::State& s);
    void ApplyTracks(int layerIndex);
    void ApplyBindings();
    void ApplyChildren(const Controller::ChildrenBinding& b);
    void ApplyTrack(const Controller::Track& t, const Vector4& v);
    Vector4 ReadTrack(const Controller::Track& t);
    GameObject* Resolve(int target);
    Renderer* ResolveRenderer(int target);
    AnimatorStateInfo Info(int layer, int state, double time) const;
    int ShownCount(const Controller::ChildrenBinding& b) const;
    int LayerFor(std::string_view stateName, int layer, const char* what);

    std::shared_ptr<const AnimatorController> controller_;
    bool triedLoad_ = false;
    std::vector<ParamValue> params_;
    std::vector<LayerState> layers_;
    std::vector<Target> targets_;
    std::vector<int> lastCounts_;  // per controller binding: the count last shown, -1 before the first
    std::unordered_set<std::string> warned_;
};

// Scene files may name Animator.
void RegisterAnimComponents();

}  // namespace Engine
