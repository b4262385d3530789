/*
 * Moves, scales or fades one element in and out. EnsureInit records the resting position, size and
 * alpha once, and works out the off-side positions from them. Show and Hide fill the records show_
 * and hide_, Update advances both, and a finished show or hide goes through InstantShow or
 * InstantHide to set the exact end state before the owner's callback runs. When Separate() holds,
 * the properties of ShowType and HideType are handled side by side.
 */
#include "ui/popups/ElementAnimator.h"

#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"

namespace Default {

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

Engine::Transform* ElementAnimator::movingTransform() const {
    if (GameObject* go = movingObject_.get()) return &go->transform();
    return gameObject() ? &gameObject()->transform() : nullptr;
}

// The set-up runs once, but the flag is taken on every call, so a later Init can still change when
// hide callbacks run.
void ElementAnimator::Init(bool callCallbackAfterAnimation) {
    EnsureInit();
    _showNextAfterAnimation = callCallbackAfterAnimation;
}

void ElementAnimator::EnsureInit() {
    if (_initialized || !gameObject()) return;
    _initialized = true;
    GameObject* self = gameObject();
    // The object is left active here; InstantHide switches it off again afterwards.
    self->SetActive(true);
    movingObject_ = Engine::Ref<GameObject>(self);
    if (self->GetComponent<Engine::UI::Canvas>()) {
        // A canvas cannot move inside itself: its content moves in a child that fills it.
        std::vector<GameObject*> children = self->children();
        // The child list was copied before this object is created, so it is not made a child of
        // itself below.
        GameObject* moving = GameObject::Create("MovingObject", self);
        auto* rt = moving->AddComponent<Engine::UI::RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 0.5f};
        rt->anchoredPosition = {0, 0};
        rt->sizeDelta = {0, 0};
        moving->transform().SetLocalScale({1, 1, 1});
        for (GameObject* child : children) child->SetParent(moving, false);
        Engine::UI::Canvas::ForceUpdateCanvases();
        movingObject_ = Engine::Ref<GameObject>(moving);
    }
    GameObject* moving = movingObject_.get();
    _screenMovingRectTransfrom = Engine::Ref<Engine::UI::RectTransform>(moving->GetComponent<Engine::UI::RectTransform>());
    // Order matters: CurrentPosition reads the rect stored just above, and SidePosition starts
    // from _showPosition.
    _showPosition = CurrentPosition();
    _showSize = moving->transform().localScale();
    _hidePosition = SidePosition(HideType);
    _startPosition = SidePosition(ShowType);
    if (ShowType == HideSideType::Alpha || HideType == HideSideType::Alpha) {
        auto* group = self->GetComponent<Engine::UI::CanvasGroup>();
        if (!group) group = self->AddComponent<Engine::UI::CanvasGroup>();
        _canvasGroup = Engine::Ref<Engine::UI::CanvasGroup>(group);
        // The alpha found here counts as fully shown: a group set to 0.8 comes back to 0.8, not to
        // 1.
        _startAlpha = group->alpha;
    }
}

// Rect elements use their anchored position, others the transform's position. SetPosition makes
// the same choice, so values can pass between the two.
Vector3 ElementAnimator::CurrentPosition() const {
    if (auto* rt = _screenMovingRectTransfrom.get()) return {rt->anchoredPosition.x, rt->anchoredPosition.y, 0};
    const Engine::Transform* t = movingTransform();
    return t ? t->position() : Vector3(0);
}

void ElementAnimator::SetPosition(Vector3 p) {
    if (auto* rt = _screenMovingRectTransfrom.get()) {
        rt->anchoredPosition = {p.x, p.y};
        rt->ApplyOwnPlacement();
    } else if (Engine::Transform* t = movingTransform()) {
        t->SetPosition(p);
    }
}

// Only the axis of the movement changes; the other keeps its shown value, and types that do not
// move return the shown position.
Vector3 ElementAnimator::SidePosition(HideSideType type) const {
    Vector3 p = _showPosition;
    auto* rt = _screenMovingRectTransfrom.get();
    Engine::UI::CanvasScaler* scaler =
        movingObject_ ? movingObject_->GetComponentInParent<Engine::UI::CanvasScaler>() : nullptr;
    auto* canvasRect = scaler ? scaler->GetComponent<Engine::UI::RectTransform>() : nullptr;
    if (rt && canvasRect) {
        // With a canvas 1920 high and an element 300 high, MoveTop gives y = 2220 and MoveBottom y
        // = -300.
        const Engine::Rect canvas = canvasRect->rect();
        const Engine::Rect own = rt->rect();
        switch (type) {
            case HideSideType::MoveTop: p.y = canvas.height + own.height; break;
            case HideSideType::MoveBottom: p.y = -own.height; break;
            case HideSideType::MoveLeft: p.x = -own.width; break;
            case HideSideType::MoveRight: p.x = canvas.width + own.width; break;
            default: break;
        }
        return p;
    }
    // Without a rect under a canvas scaler the screen size is used instead: a width of 1000 gives
    // x = 1200 or -1200.
    const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    switch (type) {
        case HideSideType::MoveTop: p.y = 1.2f * h; break;
        case HideSideType::MoveBottom: p.y = -1.2f * h; break;
        case HideSideType::MoveLeft: p.x = -1.2f * w; break;
        case HideSideType::MoveRight: p.x = 1.2f * w; break;
        default: break;
    }
    return p;
}

float ElementAnimator::Alpha() const {
    return _canvasGroup ? _canvasGroup->alpha : 1.0f;
}
void ElementAnimator::SetAlpha(float a) {
    if (_canvasGroup) _canvasGroup->alpha = a;
}

// Starts from where the element is now, so an interrupted move goes on without a jump. The showing
// flag later picks the duration and the easing in Step.
void ElementAnimator::StartMove(Anim& a, Vector3 target, bool showing, std::function<void()> end) {
    a = Anim{};
    a.running = true;
    a.channel = Channel::Move;
    a.showing = showing;
    a.from = CurrentPosition();
    a.to = target;
    a.end = std::move(end);
}

void ElementAnimator::StartScale(Anim& a, Vector3 target, bool showing, std::function<void()> end) {
    a = Anim{};
    a.running = true;
    a.channel = Channel::Scale;
    a.showing = showing;
    Engine::Transform* t = movingTransform();
    a.from = t ? t->localScale() : Vector3(1);
    a.to = target;
    a.end = std::move(end);
}

void ElementAnimator::StartAlpha(Anim& a, float target, std::function<void()> end) {
    const float current = Alpha();
    const float distance = std::abs(target - current);
    // Already at the target: the record is cleared and the callback runs before this call returns.
    if (distance <= 0) {
        a = Anim{};
        if (end) end();
        return;
    }
    a = Anim{};
    a.running = true;
    a.channel = Channel::Alpha;
    a.alphaTarget = target;
    a.alphaDistance = distance;
    // The speed is signed and comes from ShowTime for fade-outs too: 1 to 0 in 0.5 seconds is -2 a
    // second. With ShowTime 0 the large factor ends the fade in the first ordinary step.
    a.alphaSpeed = ShowTime > 0 ? (target - current) / ShowTime : (target - current) * 1e6f;
    a.end = std::move(end);
}

void ElementAnimator::Step(Anim& a, float dt) {
    if (!a.running) return;
    bool done = false;
    if (a.channel == Channel::Alpha) {
        const float step = a.alphaSpeed * dt;
        // Counting down the distance left gives one test for both directions, and the last step
        // sets the exact target instead of overshooting.
        a.alphaDistance -= std::abs(step);
        if (a.alphaDistance <= 0) {
            SetAlpha(a.alphaTarget);
            done = true;
        } else {
            SetAlpha(Alpha() + step);
        }
    } else {
        const float duration = a.showing ? ShowTime : HideTime;
        // Progress runs from 0 to 1: with a duration of 0.4 a step of 0.1 adds 0.25. A duration of
        // 0 finishes in the first step.
        a.t += duration > 0 ? dt / duration : 1.0f;
        if (a.t >= 1) {
            done = true;
            if (a.channel == Channel::Move) SetPosition(a.to);
            else if (Engine::Transform* t = movingTransform()) t->SetLocalScale(a.to);
        } else {
            // Linear unless Elastic is set; ElasticJump then shapes only the show, while a hide
            // passes 0.
            const float e = !Elastic ? a.t : a.showing ? EaseOut(a.t, ElasticJump) : EaseIn(a.t, 0);
            const Vector3 v = a.from + (a.to - a.from) * e;
            if (a.channel == Channel::Move) SetPosition(v);
            else if (Engine::Transform* t = movingTransform()) t->SetLocalScale(v);
        }
    }
    if (done) {
        a.running = false;
        // Taken out of the record before the call, because the callback may clear or refill that
        // record, as InstantShow and InstantHide do, and would destroy the function while it runs.
        std::function<void()> end = std::move(a.end);
        a.end = nullptr;
        if (end) end();
    }
}

void ElementAnimator::Update() {
    // Unscaled time keeps the animation going while game time is stopped.
    const float dt = static_cast<float>(Engine::Time::unscaledDeltaTime());
    Step(show_, dt);
    Step(hide_, dt);
}

// A type with nothing to animate runs the callback at once, so the caller is still told.
void ElementAnimator::AnimateShown(Anim& a, HideSideType type, std::function<void()> end) {
    if (IsMoveType(type)) StartMove(a, _showPosition, true, std::move(end));
    else if (type == HideSideType::Scale) StartScale(a, _showSize, true, std::move(end));
    else if (type == HideSideType::Alpha) StartAlpha(a, _startAlpha, std::move(end));
    else if (end) end();
}

void ElementAnimator::SetShownState(HideSideType type) {
    if (IsMoveType(type)) SetPosition(_showPosition);
    else if (type == HideSideType::Scale) {
        if (Engine::Transform* t = movingTransform()) t->SetLocalScale(_showSize);
    } else if (type == HideSideType::Alpha) SetAlpha(_startAlpha);
}

void ElementAnimator::SetHiddenState(HideSideType type) {
    // Put where the next show begins, which can differ from where the hide ended.
    if (IsMoveType(type)) SetPosition(_startPosition);
    else if (type == HideSideType::Scale) {
        if (Engine::Transform* t = movingTransform()) t->SetLocalScale(Vector3(0));
    } else if (type == HideSideType::Alpha) SetAlpha(0);
}

void ElementAnimator::Show() {
    if (!gameObject()) return;
    EnsureInit();
    gameObject()->SetActive(true);
    _active = true;
    // Clearing both records also drops their callbacks: a hide cut short by Show does not report
    // its end.
    show_ = Anim{};
    hide_ = Anim{};
    if (OnStartShow) OnStartShow();
    // An interrupted hide may have left its property part way, so hide_ is used to bring it back
    // to the shown state while show_ plays the entrance.
    if (Separate()) AnimateShown(hide_, HideType, nullptr);
    Engine::Ref<ElementAnimator> self(this);
    auto finish = [self] {
        if (!self) return;
        self->InstantShow();
        if (self->OnShow) self->OnShow();
    };
    if (ShowType == HideSideType::None) finish();
    else AnimateShown(show_, ShowType, finish);
}

void ElementAnimator::InstantShow() {
    EnsureInit();
    // Brings back what InstantHide put away: a page hidden at one show must open at the next.
    if (gameObject()) gameObject()->SetActive(true);
    _active = true;
    show_ = Anim{};
    hide_ = Anim{};
    SetShownState(ShowType);
    if (Separate()) SetShownState(HideType);
}

void ElementAnimator::Hide(std::function<void()> onHideCallback) {
    // With nothing to animate the callback still runs, so a caller waiting for it can go on.
    if (!gameObject() || IsDestroying()) {
        if (onHideCallback) onHideCallback();
        return;
    }
    EnsureInit();
    _active = false;
    if (!Separate()) show_ = Anim{};
    hide_ = Anim{};
    if (OnStartHide) OnStartHide();
    const bool afterAnimation = _showNextAfterAnimation;
    Engine::Ref<ElementAnimator> self(this);
    auto finish = [self, afterAnimation, cb = afterAnimation ? onHideCallback : nullptr] {
        if (self) {
            // The swap comes before InstantHide, which places the element at _startPosition. An
            // element that enters from the right and leaves to the left then waits on the left,
            // enters from there and next leaves to the right.
            if (self->ShowFromHide && IsMoveType(self->HideType)) std::swap(self->_hidePosition, self->_startPosition);
            self->InstantHide();
            if (self->OnHide) self->OnHide();
        }
        if (afterAnimation && cb) cb();
    };
    if (!afterAnimation && onHideCallback) onHideCallback();
    // An object that is not shown cannot run a routine: it is put away at once.
    if (HideType == HideSideType::None || !gameObject()->activeInHierarchy()) finish();
    else if (IsMoveType(HideType)) StartMove(hide_, _hidePosition, false, finish);
    else if (HideType == HideSideType::Scale) StartScale(hide_, Vector3(0), false, finish);
    else StartAlpha(hide_, 0, finish);
}

void ElementAnimator::InstantHide() {
    EnsureInit();
    _active = false;
    show_ = Anim{};
    hide_ = Anim{};
    SetHiddenState(ShowType);
    // The hide's own property returns to its shown value while the object goes off. After a
    // fade-out, a slide-in would otherwise start transparent.
    if (Separate()) SetShownState(HideType);
    if (gameObject()) gameObject()->SetActive(false);
}

// Enters from and leaves to the same point. Call this after Init: the first EnsureInit writes
// these three fields and would replace the values.
void ElementAnimator::SetShowHidePosition(Vector3 show, Vector3 hide) {
    _showPosition = show;
    _hidePosition = hide;
    _startPosition = hide;
}

// Nothing moves here; the positions count from the next animation or instant state on.
void ElementAnimator::SetShowHidePosition(Vector3 show, Vector3 start, Vector3 hide) {
    _showPosition = show;
    _startPosition = start;
    _hidePosition = hide;
}

}  // namespace Default
