/*
 * Turns raw input events into handler calls on UI elements and world objects. Process looks up one
 * PointerEventData per mouse button or finger, refreshes what lies under it by raycast, then runs
 * the hover, press, move, release or scroll step on it. Those steps take their target from
 * pointerCurrentRaycast, so the raycast has to come first. Pointer state lives in pointers_ from
 * frame to frame, and a lifted finger stays there until the next Process call. The systems share
 * one registry, and ProcessInputFrame delivers a frame's events only on the one that current()
 * picks.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

namespace {
// Holds the systems in construction order, which decides the winner in current() when several are
// active.
std::vector<EventSystem*>& Registry() {
    static auto* systems = new std::vector<EventSystem*>();  // outlives scenes torn down at exit
    return *systems;
}

// Buttons other than right and middle count as the left one; ToButton has to follow the same rule
// so that id and button agree.
int MouseId(MouseButton b) {
    switch (b) {
        case MouseButton::Right:
            return kMouseRightId;
        case MouseButton::Middle:
            return kMouseMiddleId;
        default:
            return kMouseLeftId;
    }
}

PointerEventData::InputButton ToButton(MouseButton b) {
    switch (b) {
        case MouseButton::Right:
            return PointerEventData::InputButton::Right;
        case MouseButton::Middle:
            return PointerEventData::InputButton::Middle;
        default:
            return PointerEventData::InputButton::Left;
    }
}

// The nearest ancestor the two objects share, where an object counts as its own ancestor: two
// buttons in one panel give the panel, a panel and its child give the panel. Null when either is
// null or they sit in separate trees.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = x->parent())
        for (GameObject* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}
}  // namespace

EventSystem::EventSystem() {
    Registry().push_back(this);
}
// Copies the settings but not pointers_ or processedInputFrame_, so a copy starts without held
// pointers. A new setting must be added to this list as well as to Serialize.
EventSystem::EventSystem(const EventSystem& other)
    : Component(other),
      pixelDragThreshold(other.pixelDragThreshold),
      multiClickTime(other.multiClickTime),
      sendWorldEvents(other.sendWorldEvents),
      worldMaxDistance(other.worldMaxDistance),
      pixelsPerWheelNotch(other.pixelsPerWheelNotch) {
    Registry().push_back(this);
}
// Without this, current() would walk over a dangling pointer.
EventSystem::~EventSystem() {
    std::erase(Registry(), this);
}

// Disabling the first system hands input to the next active one, since the choice is made afresh
// at each call.
EventSystem* EventSystem::current() {
    for (EventSystem* s : Registry())
        if (s->gameObject() && !s->IsDestroying() && s->isActiveAndEnabled()) return s;
    return nullptr;
}

void EventSystem::Awake() {
    Input::Install();
    // One hook serves the whole process. It captures no system and asks current() each time it
    // runs, so it stays valid after this component is destroyed.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Loop::AddSystem(Loop::Phase::EarlyUpdate, "EventSystem", [] {
            if (EventSystem* es = EventSystem::current()) es->ProcessInputFrame();
        });
    }
}

void EventSystem::Update() {
    ProcessInputFrame();
}

void EventSystem::ProcessInputFrame() {
    if (current() != this) return;
    const std::uint64_t frame = Input::frameIndex();
    if (frame == processedInputFrame_) return;
    // Marked before delivery, so a handler that leads back here does not deliver the same events
    // again.
    processedInputFrame_ = frame;
    Process(Input::frameEvents());
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) {
    std::vector<RaycastResult> out;
    // Uses the layout as it stands. Process updates the canvases once per batch, so a raycast per
    // event need not repeat that work.
    const auto graphics = detail::CollectGraphics(false);
    // The list runs back to front, so walking it backwards puts the topmost graphic first, where
    // RaycastTop picks it up.
    for (int i = int(graphics.size()) - 1; i >= 0; --i) {
        const auto& e = graphics[size_t(i)];
        Graphic* g = e.graphic;
        if (!g->raycastTarget || !e.blocksRaycasts) continue;
        // The part of a graphic cut off by a mask does not take the pointer.
        if (e.clipped && !e.clipRect.Contains(screen)) continue;
        if (!g->Raycast(screen)) continue;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.graphic = g;
        r.screenPosition = screen;
        r.sortingOrder = e.sortingOrder;
        r.depth = i;
        r.worldPosition = Vector3(screen, 0);
        out.push_back(r);
    }
    // One UI hit is enough to keep the pointer from reaching the world behind it.
    if (!out.empty() || !sendWorldEvents) return out;

    Camera* cam = Camera::main();
    if (!cam) return out;
    const Rect pr = cam->pixelRect();
    if (!pr.Contains(screen)) return out;
    const Ray ray = cam->ScreenPointToRay(screen);
    // With the default infinite worldMaxDistance the camera's far plane sets the limit.
    const float maxDistance = std::min(worldMaxDistance, cam->farClipPlane);
    // World hits keep the order Physics returns them in, and RaycastTop takes the first.
    for (const RaycastHit& h : Physics::RaycastAll(ray, maxDistance)) {
        RaycastResult r;
        r.gameObject = h.gameObject();
        r.collider = h.collider;
        r.isWorld = true;
        r.distance = h.distance;
        r.worldPosition = h.point;
        r.worldNormal = h.normal;
        r.screenPosition = screen;
        out.push_back(r);
    }
    return out;
}

// The density factor has a floor of 1: a threshold of 10 gives 30 pixels at 480 dpi and stays 10
// at 96 dpi. A negative setting counts as 0.
float EventSystem::effectiveDragThreshold() const {
    return float(std::max(0, pixelDragThreshold)) * std::max(1.0f, Screen::dpi() / 160.0f);
}

RaycastResult EventSystem::RaycastTop(Vector2 screen) {
    auto all = RaycastAll(screen);
    return all.empty() ? RaycastResult{} : all.front();
}

// Answers from the raycasts stored with the pointers and casts no new ray. Release and Hover leave
// pointerCurrentRaycast alone, which is why a finger that just lifted still counts.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    if (pointerId == kAnyPointer) {
        for (const auto& [id, p] : pointers_)
            if (p.pointerCurrentRaycast.isValid() && !p.pointerCurrentRaycast.isWorld) return true;
        return false;
    }
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return false;
    const auto& r = it->second.pointerCurrentRaycast;
    return r.isValid() && !r.isWorld;
}

// The pointer returned stays good until its entry is erased, which for touches happens in a later
// Process call or in CancelAll.
const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

// The touch flag is applied on creation; an existing entry keeps its state. Map nodes do not move,
// so the reference survives the insertion of other pointers.
PointerEventData& EventSystem::Pointer(int id, bool touch) {
    auto [it, created] = pointers_.try_emplace(id);
    if (created) {
        it->second.pointerId = id;
        it->second.isTouch = touch;
    }
    return it->second;
}

// Sends exits from the old target upwards, then enters from the new target upwards, both stopping
// below the common ancestor. Moving between two buttons of one panel exits the first and enters
// the second, while the panel hears nothing. An empty hit exits everything still hovered.
void EventSystem::Hover(PointerEventData& p, const RaycastResult& hit) {
    GameObject* target = hit.gameObject.get();
    // Drop the hovered objects that are gone.
    std::erase_if(p.hovered, [](const Ref<GameObject>& r) { return !r; });
    if (!target || !p.pointerEnter) {
        // Works on a copy, because the handlers receive p and the list in it is already cleared
        // while they run.
        auto hovered = p.hovered;
        p.hovered.clear();
        for (auto& h : hovered)
            if (h) ExecuteEvents::Execute<IPointerExitHandler>(h.get(), [&](auto& x) { x.OnPointerExit(p); });
        if (!target) {
            p.pointerEnter = nullptr;
            return;
        }
    }
    if (p.pointerEnter == target) return;
    // Null when there was no earlier target, so the enter loop below then climbs to the root.
    GameObject* common = FindCommonRoot(p.pointerEnter.get(), target);
    if (GameObject* old = p.pointerEnter.get()) {
        for (GameObject* t = old; t && t != common; t = t->parent()) {
            ExecuteEvents::Execute<IPointerExitHandler>(t, [&](auto& x) { x.OnPointerExit(p); });
            std::erase_if(p.hovered, [t](const Ref<GameObject>& r) { return r.get() == t; });
        }
    }
    p.pointerEnter = target;
    for (GameObject* t = target; t && t != common; t = t->parent()) {
        ExecuteEvents::Execute<IPointerEnterHandler>(t, [&](auto& x) { x.OnPointerEnter(p); });
        p.hovered.emplace_back(t);
    }
}

// Expects pointerCurrentRaycast to be fresh. Records who takes the press, the click and the drag,
// which Move and Release rely on later.
void EventSystem::Press(PointerEventData& p) {
    p.pressed = true;
    p.eligibleForClick = true;
    p.delta = {0, 0};
    p.dragging = false;
    p.useDragThreshold = true;
    p.used = false;
    p.pressPosition = p.position;
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    GameObject* over = p.pointerCurrentRaycast.gameObject.get();

    GameObject* pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, [&](auto& h) { h.OnPointerDown(p); });
    GameObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // An object that handles clicks but not presses still becomes pointerPress, since Release
    // compares that with the click handler under the pointer.
    if (!pressed) pressed = click;

    // Time is measured from press to press and ignores time scaling. With a multiClickTime of 0.3,
    // presses on one object at 1.0 and 1.2 count 1 and 2, and one at 1.6 starts again at 1.
    const double now = Time::unscaledTime();
    if (pressed && p.lastPress == pressed && now - p.clickTime < multiClickTime)
        ++p.clickCount;
    else
        p.clickCount = 1;
    p.clickTime = now;

    p.pointerPress = pressed;
    p.rawPointerPress = over;
    p.pointerClick = click;
    // Looked up apart from the press, so a parent can take the drag while a child takes the press.
    // The handler called next may clear useDragThreshold, which was reset above, to make the first
    // movement start the drag.
    p.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (GameObject* drag = p.pointerDrag.get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](auto& h) { h.OnInitializePotentialDrag(p); });
}

void EventSystem::Move(PointerEventData& p, Vector2 position) {
    // Must be taken before position is overwritten.
    p.delta = position - p.position;
    p.position = position;
    p.pointerCurrentRaycast = RaycastTop(position);
    // The right and middle buttons share the cursor with the left pointer, so hovering for them
    // too would repeat the enter and exit calls.
    if (p.pointerId == kMouseLeftId || p.isTouch) Hover(p, p.pointerCurrentRaycast);
    if (!p.pressed || !p.pointerDrag || !p.IsPointerMoving()) return;

    if (!p.dragging) {
        const Vector2 d = p.position - p.pressPosition;
        const float threshold = effectiveDragThreshold();
        // Compares squares, measured from the press point and not from the last step. With a
        // threshold of 10, a move of (6, 8) gives 36 + 64 = 100 and starts the drag.
        if (!p.useDragThreshold || glm::dot(d, d) >= threshold * threshold) {
            ExecuteEvents::Execute<IBeginDragHandler>(p.pointerDrag.get(),
                                                      [&](auto& h) { h.OnBeginDrag(p); });
            p.dragging = true;
        }
    }
    if (p.dragging) {
        // A drag is never a click: the pressed object lets go.
        if (p.pointerPress && p.pointerPress != p.pointerDrag) {
            // The up call comes early here and pointerPress is cleared, so Release does not send a
            // second one. When the same object takes both press and drag, its up call waits for
            // Release.
            ExecuteEvents::Execute<IPointerUpHandler>(p.pointerPress.get(),
                                                      [&](auto& h) { h.OnPointerUp(p); });
            p.pointerPress = nullptr;
            p.rawPointerPress = nullptr;
        }
        p.eligibleForClick = false;
        // Read again because the begin handler may have destroyed the object.
        if (GameObject* drag = p.pointerDrag.get())
            ExecuteEvents::Execute<IDragHandler>(drag, [&](auto& h) { h.OnDrag(p); });
    }
}

// Calls go out in a fixed order: up, then click or drop, then end drag. A cancelled release still
// sends up and end drag, so handlers can reset themselves, but no click or drop.
void EventSystem::Release(PointerEventData& p, bool cancelled) {
    if (!p.pressed) return;
    GameObject* over = p.pointerCurrentRaycast.gameObject.get();
    if (GameObject* pressed = p.pointerPress.get())
        ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](auto& h) { h.OnPointerUp(p); });
    // Both ends are resolved to a handler, so pressing a button's label and releasing on its icon
    // can still click the button.
    GameObject* upClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    if (!cancelled && p.pointerPress && p.pointerPress == upClick && p.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(upClick, [&](auto& h) { h.OnPointerClick(p); });
    } else if (!cancelled && p.pointerDrag && p.dragging) {
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, [&](auto& h) { h.OnDrop(p); });
    }
    p.eligibleForClick = false;
    // A press that a drag took away, or whose object is gone, leaves the earlier lastPress in
    // place.
    p.lastPress = p.pointerPress.get() ? p.pointerPress : p.lastPress;
    p.pointerPress = nullptr;
    p.rawPointerPress = nullptr;
    p.pressed = false;
    // The dragging flag is still set while the handler runs and is cleared afterwards.
    if (GameObject* drag = p.pointerDrag.get(); drag && p.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](auto& h) { h.OnEndDrag(p); });
    p.dragging = false;
    p.pointerDrag = nullptr;
}

void EventSystem::Scroll(PointerEventData& p, Vector2 delta) {
    p.scrollDelta = delta;
    GameObject* over = p.pointerCurrentRaycast.gameObject.get();
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(over, [&](auto& h) { h.OnScroll(p); });
    // Reset so that the delta is seen during the scroll call alone.
    p.scrollDelta = {0, 0};
}

void EventSystem::CancelAll() {
    // Ids are collected first, because erasing an entry inside the loop would invalidate its
    // iterator. Mouse entries stay in the map and keep their hover.
    std::vector<int> touches;
    for (auto& [id, p] : pointers_) {
        Release(p, true);
        if (p.isTouch) {
            Hover(p, RaycastResult{});
            touches.push_back(id);
        }
    }
    for (int id : touches) pointers_.erase(id);
}

void EventSystem::Process(const std::vector<InputEvent>& events) {
    // Fingers lifted in an earlier frame are gone now.
    std::erase_if(pointers_, [](const auto& kv) { return kv.second.released; });
    if (events.empty()) return;
    // Hit tests need the current layout. This comes after the early return, so frames without
    // input skip the cost.
    Canvas::ForceUpdateCanvases();
    using T = InputEvent::Type;
    for (const InputEvent& e : events) {
        switch (e.type) {
            case T::MouseMove: {
                // Hover follows the left pointer; the other buttons only drag.
                Move(Pointer(kMouseLeftId, false), e.position);
                for (int id : {kMouseRightId, kMouseMiddleId})
                    if (auto it = pointers_.find(id); it != pointers_.end() && it->second.pressed)
                        Move(it->second, e.position);
                break;
            }
            case T::MouseDown: {
                PointerEventData& p = Pointer(MouseId(e.button), false);
                p.button = ToButton(e.button);
                if (p.pressed) Release(p, true);  // a lost release
                // Even without movement the raycast is renewed, since objects may have moved or
                // vanished under a still pointer.
                if (p.position != e.position)
                    Move(p, e.position);
                else
                    p.pointerCurrentRaycast = RaycastTop(e.position);
                Press(p);
                break;
            }
            case T::MouseUp: {
                PointerEventData& p = Pointer(MouseId(e.button), false);
                p.button = ToButton(e.button);
                if (p.position != e.position)
                    Move(p, e.position);
                else
                    p.pointerCurrentRaycast = RaycastTop(e.position);
                Release(p, false);
                break;
            }
            case T::Wheel: {
                PointerEventData& p = Pointer(kMouseLeftId, false);
                // Scrolls at the last known mouse position. At 40 units per notch, two notches
                // arrive as 80.
                p.pointerCurrentRaycast = RaycastTop(p.position);
                Scroll(p, e.scroll * pixelsPerWheelNotch);
                break;
            }
            case T::TouchDown: {
                // A finger id that comes down again before its old entry was removed gets that
                // entry closed first, so no press or hover state leaks into the new touch.
                if (auto it = pointers_.find(e.fingerId); it != pointers_.end()) {
                    Release(it->second, true);
                    Hover(it->second, RaycastResult{});
                    pointers_.erase(it);
                }
                PointerEventData& p = Pointer(e.fingerId, true);
                p.position = e.position;
                p.delta = {0, 0};
                p.pointerCurrentRaycast = RaycastTop(e.position);
                Hover(p, p.pointerCurrentRaycast);
                Press(p);
                break;
            }
            case T::TouchMove: {
                auto it = pointers_.find(e.fingerId);
                if (it != pointers_.end() && it->second.isTouch && !it->second.released)
                    Move(it->second, e.position);
                break;
            }
            case T::TouchUp:
            case T::TouchCancel: {
                auto it = pointers_.find(e.fingerId);
                // Ignores fingers already lifted or dropped by CancelAll, whose up event may still
                // arrive.
                if (it == pointers_.end() || !it->second.isTouch || it->second.released) break;
                PointerEventData& p = it->second;
                // Moving first lets a drag receive its last step before it ends.
                if (p.position != e.position)
                    Move(p, e.position);
                else
                    p.pointerCurrentRaycast = RaycastTop(e.position);
                Release(p, e.type == T::TouchCancel);
                Hover(p, RaycastResult{});
                // The entry is kept, only marked, so that later queries in this frame still find
                // the finger.
                p.released = true;
                break;
            }
            case T::FocusLost:
                CancelAll();
                break;
            case T::KeyDown:
            case T::KeyUp:
                break;
        }
    }
}

}  // namespace Engine::UI
