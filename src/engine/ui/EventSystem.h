#pragma once
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
class Collider;
}

namespace Engine::UI {

class Graphic;

// What a pointer is over: a UI graphic, or (when no UI element is) a collider hit by the main camera's ray.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Graphic* graphic = nullptr;
    Collider* collider = nullptr;
    bool isWorld = false;
    float distance = 0;  // world hits: along the camera ray
    Vector3 worldPosition{0, 0, 0};
    Vector3 worldNormal{0, 0, 0};
    Vector2 screenPosition{0, 0};
    int sortingOrder = 0;
    int depth = 0;  // draw position within the canvases
    bool isValid() const { return static_cast<bool>(gameObject); }
};

// Pointer ids: touches use their finger id (0, 1, ...), the mouse buttons these.
inline constexpr int kMouseLeftId = -1;
inline constexpr int kMouseRightId = -2;
inline constexpr int kMouseMiddleId = -3;
inline constexpr int kAnyPointer = std::numeric_limits<int>::min();

struct PointerEventData {
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    int pointerId = kMouseLeftId;
    bool isTouch = false;
    InputButton button = InputButton::Left;
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
    Vector2 pressPosition{0, 0};
    Vector2 scrollDelta{0, 0};
    double clickTime = -1;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    bool pressed = false;   // the pointer is held (a button or a finger down)
    bool used = false;      // a handler may mark the event taken
    bool released = false;  // a touch that lifted; kept until the next input frame

    Ref<GameObject> pointerEnter;     // what it is over (the object with the hit, not a handler)
    Ref<GameObject> pointerPress;     // the handler that took the press
    Ref<GameObject> rawPointerPress;  // the object pressed
    Ref<GameObject> pointerDrag;      // the drag handler
    Ref<GameObject> pointerClick;     // the click handler of the press
    Ref<GameObject> lastPress;        // the press before this one (multi-click counting)
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    void Use() { used = true; }
};

// Components implement these; an event goes to the first object, from the target upwards, that has an
// active and enabled handler, and to every such handler on that object.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};
// A pointer handler that can refuse presses, as a disabled hold button does; readers of the screen ask it.
class IInteractableHandler {
public:
    virtual ~IInteractableHandler() = default;
    virtual bool IsInteractable() const = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

namespace ExecuteEvents {
// Handlers of type H on this object itself (active and enabled).
template <class H>
std::vector<H*> HandlersOn(GameObject* go) {
    std::vector<H*> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (auto& c : go->components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->enabled() && !c->IsDestroying()) out.push_back(h);
    return out;
}
// The first object from `go` upwards with a handler of type H.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (; go; go = go->parent())
        if (!HandlersOn<H>(go).empty()) return go;
    return nullptr;
}
// Calls every H on `go`; true when there was one.
template <class H, class F>
bool Execute(GameObject* go, F&& call) {
    auto handlers = HandlersOn<H>(go);
    // A handler may destroy or disable the others: call only those still alive.
    std::vector<Ref<Component>> alive;
    for (auto* h : handlers) alive.emplace_back(dynamic_cast<Component*>(h));
    for (size_t i = 0; i < handlers.size(); ++i)
        if (alive[i]) call(*handlers[i]);
    return !handlers.empty();
}
// Bubbles to the first handler from `go` upwards and calls it; returns the object that handled it.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& call) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) Execute<H>(target, std::forward<F>(call));
    return target;
}
}  // namespace ExecuteEvents

// Turns the input of each frame into pointer events on UI elements and world objects.
// Order per pointer: enter/exit as it moves, down, (initialize potential drag), begin drag once it moved
// past pixelDragThreshold, drag, up, click (only when it did not drag and was released over the object
// that took the press), end drag; scroll goes to the object under the mouse.
class EventSystem : public Component {
    ENGINE_COMPONENT(EventSystem)
public:
    EventSystem();
    EventSystem(const EventSystem& other);
    ~EventSystem() override;

    // Pixels a pointer moves before a press becomes a drag; on dense screens (over 160 dpi) it grows with
    // the density, so a fingertip's wobble on a phone stays a tap.
    int pixelDragThreshold = 10;
    float effectiveDragThreshold() const;
    double multiClickTime = 0.3;
    // A pointer no UI element takes is cast into the world from the main camera.
    bool sendWorldEvents = true;
    float worldMaxDistance = std::numeric_limits<float>::infinity();
    // Wheel notches become this many canvas units of scrolling (the polled Input keeps notches).
    float pixelsPerWheelNotch = 40;

    template <class F>
    void Serialize(F& f) {
        f("pixelDragThreshold", pixelDragThreshold)("multiClickTime", multiClickTime);
        f("sendWorldEvents", sendWorldEvents)("worldMaxDistance", worldMaxDistance);
        f("pixelsPerWheelNotch", pixelsPerWheelNotch);
    }

    static EventSystem* current();

    // Hooks event delivery into the frame loop's input step, before any Update runs.
    void Awake() override;
    // Takes this frame's input events (once per input frame; normally already done in the input step).
    void Update() override;
    void ProcessInputFrame();
    // Delivers these events now (the frame's, or a test's).
    void Process(const std::vector<InputEvent>& events);

    // What is under a screen point, topmost first: UI graphics, then world hits (only if no UI).
    std::vector<RaycastResult> RaycastAll(Vector2 screen);
    RaycastResult RaycastTop(Vector2 screen);
    // True when the pointer is over a UI element: the mouse or a finger id, by default any of them. A finger
    // that lifted this frame still counts, so a tap on a panel is not taken for a tap on the world.
    bool IsPointerOverGameObject(int pointerId = kAnyPointer) const;
    const PointerEventData* GetPointer(int pointerId) const;

    // Every held pointer is released (focus lost, scene change).
    void CancelAll();

private:
    PointerEventData& Pointer(int id, bool touch);
    void Hover(PointerEventData& p, const RaycastResult& hit);
    void Press(PointerEventData& p);
    void Move(PointerEventData& p, Vector2 position);
    void Release(PointerEventData& p, bool cancelled);
    void Scroll(PointerEventData& p, Vector2 delta);

    std::map<int, PointerEventData> pointers_;
    std::uint64_t processedInputFrame_ = 0;
};

}  // namespace Engine::UI
