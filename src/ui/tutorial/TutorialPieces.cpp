/*
 * Places and animates the tutorial's pointers, notes, messages and fades. ScreenFollower turns a
 * target into a screen point, adds an offset, keeps the box inside the margins and moves it off
 * the boxes to avoid; WaveHand and Note set its target and grow or shrink it through Grow.
 * ShowHideImage fades a canvas group, ChiefMessage types its text out, and DragHand loops a drag
 * between two targets. A new animation first kills the one it replaces, and hidden objects go
 * inactive only once their closing tween completes, except in InstantHide.
 */
#include "ui/tutorial/TutorialPieces.h"

#include <cmath>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

namespace Game {

namespace {

// Offsets, margins and box sizes are in canvas units and are multiplied by this to get screen
// pixels. Without a canvas the two are taken as equal.
float CanvasScale(const Engine::Component& c) {
    const Engine::UI::Canvas* canvas = c.gameObject()->GetComponentInParent<Engine::UI::Canvas>();
    return canvas ? canvas->rootCanvas()->scaleFactor() : 1.f;
}

}  // namespace

void ScreenFollower::SetTarget(const Engine::Transform* at, const Engine::Vector3& by) {
    // A null target is allowed: Place then uses the offset alone. Placing at once avoids showing
    // the object at its old spot until the next LateUpdate.
    target = at ? at->gameObject() : nullptr;
    offset = by;
    Place();
}

// Gives the target's screen point, or false if it has none to follow. The RectTransform case comes
// before the camera test, so HUD targets work without a main camera. For world targets a z of 0 or
// less means the point is not in front of the camera.
bool ScreenFollower::TargetOnScreen(Engine::Vector3& screen) const {
    const Engine::GameObject* t = target.get();
    const Engine::Camera* camera = Engine::Camera::main();
    if (!t) return false;
    // A place on the screen itself (a button of the HUD): the middle of its box.
    if (auto* rt = t->GetComponent<Engine::UI::RectTransform>()) {
        const Engine::Rect r = rt->worldRect();
        screen = {r.x + r.width / 2, r.y + r.height / 2, 1};
        return t->activeInHierarchy();
    }
    if (!camera) return false;
    screen = camera->WorldToScreenPoint(t->transform().position());
    return screen.z > 0;
}

void ScreenFollower::LateUpdate() {
    Place();
}

// The rect is relative to the pivot: with x -50, width 100 and scale 2, a box placed at 200 spans
// 100 to 300.
Engine::Rect ScreenFollower::BoxAt(const Engine::Vector3& at, float scale) const {
    const Engine::UI::RectTransform* rt = gameObject()->GetComponent<Engine::UI::RectTransform>();
    if (!rt) return {at.x, at.y, 0, 0};
    const Engine::Rect r = rt->rect();
    return {at.x + r.x * scale, at.y + r.y * scale, r.width * scale, r.height * scale};
}

// First picks the side, then clamps. The flipped offset replaces only the vertical part, either on
// request or when the box would pass the upper y margin.
Engine::Vector3 ScreenFollower::KeptPosition(const Engine::Vector3& at, bool flipped) const {
    const float scale = CanvasScale(*this);
    Engine::Vector3 p{at.x + offset.x * scale, at.y + offset.y * scale, 0};
    const float margin = Margin * scale, width = float(Engine::Screen::width()), height = float(Engine::Screen::height());
    if (flips && (flipped || BoxAt(p, scale).yMax() > height - margin)) p.y = at.y + flipOffset.y * scale;
    // Moved in by what sticks out; a box larger than the screen is centred on it.
    auto keep = [margin](float& pos, float low, float size, float screen) {
        // With margin 10 and screen size 500, a box from 450 to 550 passes the limit of 490 by 60,
        // so the position drops by 60. The position is shifted rather than set because the pivot
        // need not be at the box's edge.
        if (size + 2 * margin >= screen) pos += (screen - size) / 2 - low;
        else if (low < margin) pos += margin - low;
        else if (low + size > screen - margin) pos -= low + size - (screen - margin);
    };
    const Engine::Rect box = BoxAt(p, scale);
    keep(p.x, box.x, box.width, width);
    keep(p.y, box.y, box.height, height);
    return p;
}

bool ScreenFollower::KeptPoint(Engine::Vector3& point) const {
    Engine::Vector3 at;
    if (!TargetOnScreen(at)) return false;
    const float scale = CanvasScale(*this);
    const Engine::Vector3 p = KeptPosition(at);
    // Takes the normal offset back out, so a follower of this object gets the target's point with
    // the same shift. If clamping pushed this box 60 to the left, the point moves 60 left as well.
    point = {p.x - offset.x * scale, p.y - offset.y * scale, at.z};
    return true;
}

void ScreenFollower::Place() {
    const float scale = CanvasScale(*this);
    if (!target.get()) {
        transform().SetPosition({offset.x * scale, offset.y * scale, 0});
        return;
    }
    // A target behind the camera leaves the object where it was.
    Engine::Vector3 at;
    // An active leader with a target supplies the point, so both shift together at the screen's
    // edge; otherwise the object uses its own target.
    const ScreenFollower* by = leader.get();
    if (by && by->Target() && by->gameObject()->activeInHierarchy() ? !by->KeptPoint(at) : !TargetOnScreen(at)) return;
    // Off the boxes to keep clear of: moved a little, or else on the place's other side.
    const Engine::Vector3 kept = KeptPosition(at);
    // The flipped side is tried only if no small move clears the boxes. If both fail, the kept
    // position is used even though it overlaps.
    std::optional<Engine::Vector3> cleared = Cleared(kept, scale, by);
    if (!cleared && flips) cleared = Cleared(KeptPosition(at, true), scale, by);
    transform().SetPosition(cleared.value_or(kept));
}

namespace {

// Strict comparisons: boxes that only share an edge do not overlap.
bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

}  // namespace

// Returns the position unchanged if it is already clear, the shortest valid move otherwise, or
// nothing if no candidate fits.
std::optional<Engine::Vector3> ScreenFollower::Cleared(const Engine::Vector3& p, float scale, const ScreenFollower* by) const {
    if (!clearOf) return p;
    const std::vector<Engine::Rect> avoid = clearOf();
    const Engine::Rect box = BoxAt(p, scale);
    auto clear = [&avoid](const Engine::Rect& r) {
        for (const Engine::Rect& a : avoid)
            if (Overlap(r, a)) return false;
        return true;
    };
    if (clear(box)) return p;
    const float margin = Margin * scale, width = float(Engine::Screen::width()), height = float(Engine::Screen::height());
    Engine::Rect lead;
    const bool led = by && by->gameObject()->activeInHierarchy();
    // The leader's box is taken where it stands now, so a move never lands on it.
    if (led) lead = by->BoxAt(by->transform().position(), scale);
    const float gap = margin / 2;
    std::vector<Engine::Vector3> moves;
    // Each overlapped box offers four moves, one past each side plus the gap. For a box spanning
    // 100 to 200 in x, an obstacle from 180 to 260 and a gap of 5, they are 165 to the right or 25
    // to the left.
    for (const Engine::Rect& a : avoid)
        if (Overlap(box, a))
            for (const Engine::Vector3& m : {Engine::Vector3{a.xMax() + gap - box.xMin(), 0, 0}, Engine::Vector3{a.xMin() - gap - box.xMax(), 0, 0},
                                             Engine::Vector3{0, a.yMin() - gap - box.yMax(), 0}, Engine::Vector3{0, a.yMax() + gap - box.yMin(), 0}})
                moves.push_back(m);
    const Engine::Vector3* best = nullptr;
    for (const Engine::Vector3& m : moves) {
        const Engine::Rect moved{box.x + m.x, box.y + m.y, box.width, box.height};
        // The half pixel absorbs rounding, so a box clamped exactly to the margin still counts as
        // on screen.
        const bool onScreen = moved.xMin() >= margin - 0.5f && moved.xMax() <= width - margin + 0.5f &&
                              moved.yMin() >= margin - 0.5f && moved.yMax() <= height - margin + 0.5f;
        // A move away from one box may run into another, so each candidate is tested against all
        // of them.
        if (!onScreen || !clear(moved) || (led && Overlap(moved, lead))) continue;
        // The smallest total shift wins, and on a tie the earlier candidate stays. The pointer
        // stays valid because the list no longer grows.
        if (!best || std::abs(m.x) + std::abs(m.y) < std::abs(best->x) + std::abs(best->y)) best = &m;
    }
    if (!best) return std::nullopt;
    return Engine::Vector3{p.x + best->x, p.y + best->y, p.z};
}

// One tween at a time drives the scale. It starts from the current scale, so a show that
// interrupts a hide carries on from there.
void ScreenFollower::Grow(float to, float time, std::function<void()> done) {
    scaleTween.Kill();
    scaleTween = Engine::Tween::Scale(transform(), to, time).SetUpdate(true);
    if (done) scaleTween.OnComplete(std::move(done));
}

void WaveHand::Show(const Engine::Transform* point, const Engine::Vector3& by, const Engine::Vector3& angle) {
    shown = true;
    gameObject()->SetActive(true);
    transform().SetLocalEulerAngles(angle);
    SetTarget(point, by);
    // Once fully grown, the hand starts pulsing towards pulseScale and back to 1.
    Grow(1.f, showTime, [this] { Pulse(false); });
}

// Each pulse starts the opposite one when it completes, so the loop runs until Hide clears the
// flag or another Grow replaces the tween.
void WaveHand::Pulse(bool in) {
    if (!shown) return;
    Grow(in ? 1.f : pulseScale, pulseTime, [this, in] { Pulse(!in); });
}

void WaveHand::Hide() {
    // An object still active in the scene is hidden even if Show was never called.
    if (!shown && !gameObject()->activeSelf()) return;
    shown = false;
    Engine::Ref<Engine::GameObject> go = gameObject();
    Grow(0.f, hideTime, [go] {
        if (go) go->SetActive(false);
    });
}

void Note::Show(const Engine::Transform* point, const std::string& message, const Engine::Vector3& by) {
    gameObject()->SetActive(true);
    if (Engine::UI::Text* t = text.get()) t->text = message;
    SetTarget(point, by);
    Grow(1.f, showTime);
}

void Note::Hide() {
    if (!gameObject()->activeSelf()) return;
    Engine::Ref<Engine::GameObject> go = gameObject();
    Grow(0.f, hideTime, [go] {
        if (go) go->SetActive(false);
    });
}

void ShowHideImage::Fade(float to, float time, std::function<void()> done) {
    fade.Kill();
    Engine::UI::CanvasGroup* group = canvasGroup.get();
    // Without a group there is nothing to fade, so the callback runs at once; Hide relies on it to
    // deactivate the object.
    if (!group) {
        if (done) done();
        return;
    }
    Engine::Ref<Engine::UI::CanvasGroup> ref(group);
    // Starts from the current alpha, so reversing a half-finished fade does not jump.
    fade = Engine::Tween::Value(group->alpha, to, time, [ref](float a) {
               if (ref) ref->alpha = a;
           }).SetUpdate(true);
    if (done) fade.OnComplete(std::move(done));
}

void ShowHideImage::Show(std::function<void()> onShowEnd) {
    // The flag is set when the fade begins, so a second call during it runs its callback
    // immediately, without waiting for the end.
    if (shown) {
        if (onShowEnd) onShowEnd();
        return;
    }
    shown = true;
    gameObject()->SetActive(true);
    Fade(1.f, showTime, std::move(onShowEnd));
}

void ShowHideImage::Hide(std::function<void()> onHideEnd) {
    // Cleared before the fade ends, so a Show in the meantime starts a new fade instead of
    // returning early.
    shown = false;
    Engine::Ref<Engine::GameObject> go = gameObject();
    Fade(0.f, hideTime, [go, onHideEnd = std::move(onHideEnd)] {
        if (go) go->SetActive(false);
        if (onHideEnd) onHideEnd();
    });
}

// The running fade is killed first, or it would go on overwriting the alpha set here.
void ShowHideImage::InstantShow() {
    fade.Kill();
    shown = true;
    gameObject()->SetActive(true);
    if (Engine::UI::CanvasGroup* g = canvasGroup.get()) g->alpha = 1;
}

void ShowHideImage::InstantHide() {
    fade.Kill();
    shown = false;
    if (Engine::UI::CanvasGroup* g = canvasGroup.get()) g->alpha = 0;
    gameObject()->SetActive(false);
}

ChiefMessage::~ChiefMessage() {
    typing.Kill();
    scaleTween.Kill();
}

void ChiefMessage::Awake() {
    if (Engine::UI::Button* b = button.get())
        b->onClick.Add([this] {
            if (onButtonClick) onButtonClick();
        });
}

void ChiefMessage::ShowMessage(const std::string& message, std::function<void()> onClick, bool hideButton,
                               bool showButtonOnComplete) {
    // The click handler is replaced with each message, and an empty one makes clicks do nothing.
    // The listener added in Awake reads the current one.
    onButtonClick = std::move(onClick);
    Engine::UI::Text* t = text.get();
    if (t) t->text.clear();
    if (Engine::UI::Button* b = button.get()) b->gameObject()->SetActive(!hideButton);
    typing.Kill();
    // Whole characters: a UTF-8 sequence is never cut.
    std::vector<std::size_t> ends;
    // Collects the byte offset at which each character ends. Bytes of the form 10xxxxxx continue a
    // character, so for the bytes 61 C3 A9 the ends are 1 and 3.
    for (std::size_t i = 1; i <= message.size(); ++i)
        if (i == message.size() || (static_cast<unsigned char>(message[i]) & 0xC0) != 0x80) ends.push_back(i);
    Engine::Ref<ChiefMessage> self(this);
    const auto count = static_cast<float>(ends.size());
    // Typing time grows with the number of characters, not bytes. The value is cut to a whole
    // count: at 1.7 one character shows. An empty message keeps the count at 0 and never indexes
    // the empty list.
    typing = Engine::Tween::Value(0.f, count, typeSpeed * count, [self, message, ends](float n) {
                 ChiefMessage* m = self.get();
                 Engine::UI::Text* shown = m ? m->text.get() : nullptr;
                 const auto k = static_cast<std::size_t>(n);
                 if (shown) shown->text = k == 0 ? std::string() : message.substr(0, ends[std::min(k, ends.size()) - 1]);
             }).SetUpdate(true);
    // Together with hideButton this keeps the button away until the whole text has been typed.
    if (showButtonOnComplete)
        typing.OnComplete([self] {
            if (ChiefMessage* m = self.get(); m && m->button) m->button->gameObject()->SetActive(true);
        });
}

void ChiefMessage::Show(std::function<void()> onShowEnd) {
    if (shown) {
        if (onShowEnd) onShowEnd();
        return;
    }
    shown = true;
    gameObject()->SetActive(true);
    scaleTween.Kill();
    scaleTween = Engine::Tween::Scale(transform(), 1.f, showTime).SetUpdate(true);
    if (onShowEnd) scaleTween.OnComplete(std::move(onShowEnd));
}

void ChiefMessage::Hide(std::function<void()> onHideEnd) {
    shown = false;
    // Typing stops here, or it could write text again after the closing tween has cleared it.
    typing.Kill();
    scaleTween.Kill();
    Engine::Ref<ChiefMessage> self(this);
    scaleTween = Engine::Tween::Scale(transform(), 0.f, hideTime).SetUpdate(true).OnComplete([self, onHideEnd = std::move(onHideEnd)] {
        if (ChiefMessage* m = self.get()) {
            if (m->text) m->text->text.clear();
            m->gameObject()->SetActive(false);
        }
        // Runs outside the check, so the caller is told even if the message object is gone by
        // then.
        if (onHideEnd) onHideEnd();
    });
}

void DragHand::Play() {
    Stop();
    Engine::UI::RectTransform* h = hand.get();
    Engine::UI::RectTransform* a = firstTarget.get();
    Engine::UI::RectTransform* b = secondTarget.get();
    if (!h || !a || !b) return;
    Engine::Transform& t = h->transform();
    // Both positions are read once; if the targets move later, the loop keeps its old path until
    // Play is called again.
    const Engine::Vector3 from = a->transform().position(), to = b->transform().position();
    // The travel time ignores distance: speed 2 gives 0.5 seconds, and a speed of 0 or less gives
    // 1 second.
    const float travel = speed > 0 ? 1.f / speed : 1.f;
    t.SetPosition(from);
    t.SetLocalScale(Engine::Vector3(1));
    loop = Engine::Sequence::Create();
    // One round waits, presses, drags, releases and waits again. The zero-time move puts the hand
    // back at the start before the next round, and -1 repeats it until Stop.
    loop.AppendInterval(startDelay)
        .Append(Engine::Tween::Scale(t, pressedScale, pressTime))
        .Append(Engine::Tween::Move(t, to, travel))
        .Append(Engine::Tween::Scale(t, 1.f, pressTime))
        .AppendInterval(endDelay)
        .Append(Engine::Tween::Move(t, from, 0.f))
        .SetLoops(-1)
        .SetUpdate(true);
}

void DragHand::Stop() {
    loop.Kill();
}

}  // namespace Game
