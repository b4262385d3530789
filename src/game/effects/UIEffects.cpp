/*
 * Animates pooled screen effects: rising texts and icons, bursts of icons that scatter and then
 * home in on a goal, an icon moved along a path, and particle effects that hide when they die out.
 * Each effect is activated by its Show and deactivates itself when its motion ends. The two rising
 * popups share RisingPopup, which owns their sequence and active flag. The free functions near the
 * burst code take an instance from the ObjectsController pool and do nothing when there is no
 * pool.
 */
#include "game/effects/UIEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/MoneyIncomeObject.h"
#include "game/world/ObjectsController.h"
#include "game/world/ToolsTemplates.h"

namespace Game {

namespace {
// RisingAnimation divides by the total time and returns an empty sequence below this.
constexpr float MinTotal = 1.f / 4096.f;
const Engine::Vector3 ScreenUp{0, 1, 0};

Engine::Color WithAlpha(Engine::Color c, float a) { return {c.r, c.g, c.b, a}; }
}  // namespace

// Splits the rise in proportion to time: a distance of 100 with phases of 1, 2 and 1 seconds
// passes 25 and 75 on its way to 100. An empty sequence means the phases were too short, and the
// caller has to test for it.
Engine::Sequence RisingAnimation(Engine::Transform& tr, const Engine::Vector3& p, float distance, float showTime,
                                 float holdTime, float hideTime, std::function<void(float)> setAlpha) {
    const float total = showTime + holdTime + hideTime;
    if (total < MinTotal) return {};
    Engine::Sequence s = Engine::Sequence::Create();
    s.Append(Engine::Tween::Move(tr, p + ScreenUp * (distance * showTime / total), showTime))
        .Join(Engine::Tween::Value(0.f, 1.f, showTime, setAlpha))
        .Append(Engine::Tween::Move(tr, p + ScreenUp * (distance * (showTime + holdTime) / total), holdTime))
        .Append(Engine::Tween::Move(tr, p + ScreenUp * distance, hideTime))
        .Join(Engine::Tween::Value(1.f, 0.f, hideTime, setAlpha));
    return s;
}

// Switching on shows the object without starting a rise, so nothing hides it by itself.
void RisingPopup::SetActive(Engine::GameObject* go, bool value) {
    if (!value) return Hide(go);
    active = true;
    go->SetActive(true);
}

// The popup's address is kept in the completion callback, so it must stay in place while the
// sequence runs; its owners call Kill when they are destroyed.
void RisingPopup::Rise(Engine::GameObject* go, const Engine::Vector3& position, float distance, float showTime,
                       float holdTime, float hideTime, std::function<void(float)> setAlpha) {
    go->SetActive(true);
    active = true;
    go->transform().SetPosition(position);
    animation.Kill(false);
    // Starts transparent. This call has to come before setAlpha is moved into the sequence below.
    setAlpha(0);
    animation = RisingAnimation(go->transform(), position, distance, showTime, holdTime, hideTime, std::move(setAlpha));
    // No sequence means no completion callback, so the object is hidden here and not left active
    // and transparent.
    if (!animation.IsActive()) return Hide(go);
    // A reference and not a raw pointer, since the object may be gone by completion; Hide accepts
    // null and still resets the flag.
    Engine::Ref<Engine::GameObject> target(go);
    animation.SetTarget(go).OnComplete([this, target] { Hide(target.get()); });
}

void RisingPopup::Hide(Engine::GameObject* go) {
    animation.Kill(false);
    active = false;
    if (go) go->SetActive(false);
}

// ---- MoneyIncomeObjectUI

MoneyIncomeObjectUI::MoneyIncomeObjectUI(const MoneyIncomeObjectUI& o)
    : Engine::Component(o), IActiveObject(o), showTime(o.showTime), holdTime(o.holdTime), hideTime(o.hideTime),
      distance(o.distance), text(o.text) {}

void MoneyIncomeObjectUI::SetIsActive(bool value) { rise.SetActive(gameObject(), value); }

void MoneyIncomeObjectUI::SetAlpha(float alpha) {
    if (Engine::UI::Text* t = text.get()) t->color = WithAlpha(textColor, textColor.a * alpha);
}

void MoneyIncomeObjectUI::Show(double value, const Engine::Vector3& position) {
    Show(MoneyIncomeObject::Label(value), position);
}

void MoneyIncomeObjectUI::Show(const std::string& value, const Engine::Vector3& position) {
    // Taken on the first show only: later the text may still carry the alpha of a finished or
    // interrupted fade.
    if (!captured && text) textColor = text->color;
    captured = true;
    if (Engine::UI::Text* t = text.get()) t->text = value;
    rise.Rise(gameObject(), position, distance, showTime, holdTime, hideTime, [this](float a) { SetAlpha(a); });
}

void MoneyIncomeObjectUI::Hide() { rise.Hide(gameObject()); }

// The fade callback points at this component, so the sequence is stopped before the component
// goes.
void MoneyIncomeObjectUI::OnDestroy() { rise.Kill(); }

// ---- IconFloat

IconFloat::IconFloat(const IconFloat& o)
    : Engine::Component(o), IActiveObject(o), showTime(o.showTime), holdTime(o.holdTime), hideTime(o.hideTime),
      distance(o.distance), icon(o.icon) {}

void IconFloat::SetIsActive(bool value) { rise.SetActive(gameObject(), value); }

void IconFloat::SetAlpha(float alpha) {
    if (Engine::UI::Image* i = icon.get()) i->color = WithAlpha(iconColor, alpha);
}

void IconFloat::Show(const std::string& sprite, const Engine::Vector3& position) {
    if (Engine::UI::Image* i = icon.get()) {
        i->sprite = sprite;
        // Can be read again on each show because the alpha left by the last fade is replaced by 1;
        // a tint changed between shows is picked up.
        iconColor = WithAlpha(i->color, 1.f);  // the icon's own colour, always opaque at its peak
    }
    rise.Rise(gameObject(), position, distance, showTime, holdTime, hideTime, [this](float a) { SetAlpha(a); });
}

void IconFloat::Hide() { rise.Hide(gameObject()); }

void IconFloat::OnDestroy() { rise.Kill(); }

// ---- MoneyExplosion

bool MoneyExplosion::IsActive() const { return gameObject() && gameObject()->activeSelf(); }

// The flight list is emptied before the object goes inactive, so switching it on again does not
// resume an old burst.
void MoneyExplosion::SetIsActive(bool value) {
    if (!value) HideItems();
    gameObject()->SetActive(value);
}

// Returns the icon at an index from 0 up, creating missing ones: with two icons, index 4 makes
// three more. Null means an icon could not be made, and callers check for it. Whether the icon is
// shown is left to the caller.
Engine::UI::Image* MoneyExplosion::Item(int index) {
    if (!itemsCollected) {
        itemsCollected = true;
        // Collected once, inactive children included. An image on the burst's own object is left
        // out, as hiding it would hide the whole burst.
        for (Engine::UI::Image* image : gameObject()->GetComponentsInChildren<Engine::UI::Image>(true))
            if (image->gameObject() != gameObject()) items.emplace_back(image);
    }
    // Destroyed icons go first, so the front one is a live model to copy and the index counts live
    // icons.
    std::erase_if(items, [](const Engine::Ref<Engine::UI::Image>& r) { return !r; });
    while (static_cast<int>(items.size()) <= index) {
        Engine::GameObject* copy = nullptr;
        if (!items.empty()) {
            copy = Engine::GameObject::Instantiate(items.front()->gameObject(), gameObject());
        } else {
            // No authored icon: a plain one of the burst's icon size.
            copy = Engine::GameObject::Create("Icon", gameObject());
            copy->AddComponent<Engine::UI::RectTransform>()->sizeDelta = iconSize;
            // A flying icon must not catch clicks meant for the interface below it.
            copy->AddComponent<Engine::UI::Image>()->raycastTarget = false;
        }
        Engine::UI::Image* image = copy ? copy->GetComponent<Engine::UI::Image>() : nullptr;
        if (!image) return nullptr;
        items.emplace_back(image);
    }
    return items[static_cast<std::size_t>(index)].get();
}

// Creates the icons ahead of the first burst and leaves the object inactive, so IsActive reports
// it as free again.
void MoneyExplosion::Init(int count) {
    gameObject()->SetActive(true);
    for (int i = 0; i < count; ++i)
        if (Engine::UI::Image* image = Item(i)) image->gameObject()->SetActive(false);
    gameObject()->SetActive(false);
}

// Ends the flight but keeps the icons in items for the next burst.
void MoneyExplosion::HideItems() {
    for (ItemData& item : activeItems)
        if (Engine::UI::Image* image = item.Image.get()) image->gameObject()->SetActive(false);
    activeItems.clear();
}

void MoneyExplosion::Show(const Engine::Vector3& position, std::function<Engine::Vector3()> targetFn,
                          const std::string& icon, int count, float force) {
    // Without a main camera the position's x and y are used as screen coordinates directly.
    Engine::Vector2 screen{position.x, position.y};
    if (Engine::Camera* camera = Engine::Camera::main()) {
        const Engine::Vector3 s = camera->WorldToScreenPoint(position);
        screen = {s.x, s.y};
    }
    ShowFromScreen(screen, std::move(targetFn), icon, count, force);
}

void MoneyExplosion::ShowFromScreen(const Engine::Vector2& screen, std::function<Engine::Vector3()> targetFn,
                                    const std::string& icon, int count, float force) {
    // Update calls this function each frame of the flight, so the goal may move; whatever it
    // captures has to live as long as the flight.
    target = std::move(targetFn);
    HideItems();  // an earlier burst still flying gives way at once
    gameObject()->SetActive(true);
    const float height = static_cast<float>(Engine::Screen::height());
    // A negative count would become a huge index in the cast further down.
    count = std::max(count, 0);
    for (int index = 0; index < count; ++index) {
        Engine::UI::Image* image = Item(index);
        if (!image) break;
        image->sprite = icon;
        // One draw splits the direction between x and y, two pick the signs and the last picks the
        // speed.
        const float v = Engine::Random::Value(), r2 = Engine::Random::Value(), r3 = Engine::Random::Value(),
                    r4 = Engine::Random::Value();
        // |x| + |y| = 1 whichever way it goes.
        const Engine::Vector2 direction{r2 > 0.5f ? v : -v, r3 > 0.5f ? 1 - v : -(1 - v)};
        // Scaling by the screen height keeps the burst's look across resolutions. With force 1,
        // height 1000 and r4 at 0.5 the factor is 600, so a direction of (0.3, -0.7) gives (180,
        // -420) pixels a second.
        const Engine::Vector2 velocity = direction * (force * height * (0.2f + 0.8f * r4));
        image->transform().SetPosition(Engine::Vector3(screen, 0));
        image->gameObject()->SetActive(true);
        activeItems.push_back({image, velocity});
    }
    flyTimer = 0;
    // Hides icons beyond this burst's count, authored ones or those of a larger burst: with eight
    // icons and a count of 5, indices 5 to 7.
    for (std::size_t i = static_cast<std::size_t>(count); i < items.size(); ++i)
        if (Engine::UI::Image* image = items[i].get()) image->gameObject()->SetActive(false);
    // Update returns early on an empty list and would not hide the object, so a burst that
    // launched nothing is switched off here.
    if (activeItems.empty()) gameObject()->SetActive(false);
}

void MoneyExplosion::Update() {
    if (activeItems.empty()) return;
    const float dt = static_cast<float>(Engine::Time::deltaTime());
    // Weight of the pull towards the goal, growing from 0 with acceleration up to 2.
    flyTimer = std::min(flyTimer + dt * acceleration, 2.f);
    // Without a target function the icons fly to the screen origin.
    const Engine::Vector3 goal3 = target ? target() : Engine::Vector3(0);
    const Engine::Vector2 goal{goal3.x, goal3.y};
    const float height = static_cast<float>(Engine::Screen::height());
    // The index advances only when nothing is erased, because erasing moves the next icon into the
    // same slot.
    for (std::size_t i = 0; i < activeItems.size();) {
        ItemData& item = activeItems[i];
        Engine::UI::Image* image = item.Image.get();
        if (!image) {
            activeItems.erase(activeItems.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        Engine::Transform& tr = image->transform();
        const Engine::Vector2 at{tr.position().x, tr.position().y};
        const Engine::Vector2 d = goal - at;
        // Squared distance the icon covers this frame. At 600 pixels a second and 0.02 seconds
        // that is 12 pixels, 144 squared, so an icon 10 pixels from the goal (100) is finished.
        const float travel2 = dt * dt * (item.Velocity.x * item.Velocity.x + item.Velocity.y * item.Velocity.y);
        if (d.x * d.x + d.y * d.y < travel2) {  // it would reach the goal within this frame
            image->gameObject()->SetActive(false);
            activeItems.erase(activeItems.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        // An icon with no velocity can sit exactly on the goal without passing the test above; the
        // check avoids dividing by zero.
        const Engine::Vector2 towards = len > 0 ? d / len : Engine::Vector2(0);
        // At a weight of 0.25 three quarters of the old velocity remain; at 1 the icon heads
        // straight for the goal at speed times screen height. Past 1 the old velocity counts with
        // a minus sign, while a velocity that already equals the homing one stays unchanged.
        item.Velocity = item.Velocity * (1 - flyTimer) + towards * (flyTimer * speed * height);
        tr.SetPosition(Engine::Vector3(at + item.Velocity * dt, tr.position().z));
        ++i;
    }
    // The last icon has arrived, so the burst switches itself off and IsActive turns false.
    if (activeItems.empty()) gameObject()->SetActive(false);
}

namespace {
MoneyExplosion* PooledBurst() {
    ObjectsController* pool = ObjectsController::Instance();
    return pool ? pool->Get<MoneyExplosion>(ToolsTemplates::Instance().MoneyExplosion) : nullptr;
}
}  // namespace

// Returns null when no burst could be had. With a count of 0 the returned burst is already
// inactive.
MoneyExplosion* ShowMoneyBurst(const Engine::Vector3& position, std::function<Engine::Vector3()> target,
                               const std::string& icon, int count, float force) {
    MoneyExplosion* burst = PooledBurst();
    if (burst) burst->Show(position, std::move(target), icon, count, force);
    return burst;
}

MoneyExplosion* ShowMoneyBurstFromScreen(const Engine::Vector2& screen, std::function<Engine::Vector3()> target,
                                         const std::string& icon, int count, float force) {
    MoneyExplosion* burst = PooledBurst();
    if (burst) burst->ShowFromScreen(screen, std::move(target), icon, count, force);
    return burst;
}

// The burst taken from the pool is left inactive by Init; this call warms it up without showing
// anything.
void PrepareMoneyBurst(int count) {
    if (MoneyExplosion* burst = PooledBurst()) burst->Init(count);
}

// The position is in screen coordinates already and is passed on without conversion.
MoneyIncomeObjectUI* ShowIncomeTextOnScreen(double value, const Engine::Vector3& screen) {
    ObjectsController* pool = ObjectsController::Instance();
    auto* text = pool ? pool->Get<MoneyIncomeObjectUI>(ToolsTemplates::Instance().MoneyIncomeObjectUI) : nullptr;
    if (text) text->Show(value, screen);
    return text;
}

// ---- IconMover

void IconMover::SetIsActive(bool value) {
    if (!value) return Hide();
    isActive = true;
    gameObject()->SetActive(true);
}

// Starts at the first position with zero scale and adds one move for each further position. An
// empty path hides the icon.
void IconMover::Show(const std::string& sprite, float size, const std::vector<Engine::Vector3>& positions,
                     float speed) {
    if (positions.empty()) return Hide();
    animation.Kill(false);
    if (Engine::UI::Image* i = icon.get()) i->sprite = sprite;
    Engine::Transform& tr = transform();
    tr.SetPosition(positions[0]);
    tr.SetLocalScale(Engine::Vector3(0));
    gameObject()->SetActive(true);
    isActive = true;
    animation = Engine::Sequence::Create();
    // With a single place the icon pops without moving, and speed is the length of the pop in
    // seconds: 0.4 of it growing, 0.2 held, 0.4 shrinking.
    if (positions.size() == 1) {
        animation.Append(Engine::Tween::Scale(tr, size, 0.4f * speed))
            .AppendInterval(0.2f * speed)
            .Append(Engine::Tween::Scale(tr, 0.f, 0.4f * speed));
    } else {
        for (std::size_t k = 0; k + 1 < positions.size(); ++k) {
            const Engine::Vector3 leg = positions[k + 1] - positions[k];
            const float length = std::sqrt(leg.x * leg.x + leg.y * leg.y + leg.z * leg.z);
            // Here speed is distance per second: a leg of 300 at 600 takes half a second. Zero or
            // less makes the leg instant.
            const float duration = speed > 0 ? length / speed : 0.f;
            animation.Append(Engine::Tween::Move(tr, positions[k + 1], duration));
            // A path of one leg fits growing, holding and shrinking into that leg, in shares of
            // 40, 20 and 40 percent.
            if (positions.size() == 2) {
                Engine::Sequence grow = Engine::Sequence::Create();
                grow.Append(Engine::Tween::Scale(tr, size, 0.4f * duration))
                    .AppendInterval(0.2f * duration)
                    .Append(Engine::Tween::Scale(tr, 0.f, 0.4f * duration));
                animation.Join(grow);
            } else if (k == 0) {
                animation.Join(Engine::Tween::Scale(tr, size, duration));
            } else if (k + 2 == positions.size()) {
                animation.Join(Engine::Tween::Scale(tr, 0.f, duration));
            }
        }
    }
    animation.SetTarget(gameObject()).OnComplete([this] { Hide(); });
}

void IconMover::Hide() {
    animation.Kill(false);
    isActive = false;
    if (gameObject()) gameObject()->SetActive(false);
}

// The completion callback points at this component and must not run once it is destroyed.
void IconMover::OnDestroy() { animation.Kill(false); }

// ---- Effect

void Effect::Awake() { Hide(); }  // effects placed in a scene start hidden

// Switching on starts no alive check, so the effect stays until Hide is called or a later Show
// ends.
void Effect::SetIsActive(bool value) {
    if (!value) return Hide();
    isActive = true;
    gameObject()->SetActive(true);
}

void Effect::Show(float hideTimer) {
    // A repeated Show goes through Hide, which stops the running check; otherwise two checks would
    // count down the same timer.
    if (isActive) Hide();
    gameObject()->SetActive(true);
    isActive = true;
    if (!gameObject()->activeInHierarchy()) {  // its parent is hidden: nothing would play
        Hide();
        return;
    }
    // Upper limit on the time shown, set before the check that reads it starts.
    timer = hideTimer;
    check = StartRoutine(AliveCheck());
}

void Effect::Hide() {
    StopRoutine(check);
    check = {};
    isActive = false;
    if (gameObject()) gameObject()->SetActive(false);
}

// Looks at the particles once per CheckPeriod and hides the effect when none is alive or the time
// is up. The limit is rounded up to whole periods: with a period of 0.4, a limit of 1 second ends
// at 1.2.
Engine::Routine Effect::AliveCheck() {
    auto alive = [this] {
        bool any = false;
        // Collected afresh on each check, so no particle pointer is held across a wait, during
        // which children may be destroyed.
        for (IParticles* p : gameObject()->GetComponentsInChildren<IParticles>(true)) any = any || p->IsAlive();
        return any;
    };
    // With no particles at all there is nothing to wait for, and the effect is hidden straight
    // away.
    if (gameObject()->GetComponentsInChildren<IParticles>(true).empty()) {
        Hide();
        co_return;
    }
    while (alive() && timer > 0) {
        co_await Engine::WaitForSeconds{CheckPeriod};
        timer -= CheckPeriod;
    }
    Hide();
}

void RegisterUIEffectsComponents() {
    Engine::ComponentRegistry::Register<MoneyIncomeObjectUI>();
    Engine::ComponentRegistry::Register<IconFloat>();
    Engine::ComponentRegistry::Register<MoneyExplosion>();
    Engine::ComponentRegistry::Register<IconMover>();
    Engine::ComponentRegistry::Register<Effect>();
}

}  // namespace Game
