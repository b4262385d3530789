#pragma once
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/resources/FieldReader.h"
#include "game/world/WorldContracts.h"

namespace Game {

// A worker figure of a department or cash desk: works on a timer while its bubble fills.
class Worker : public Engine::Component {
    ENGINE_COMPONENT(Worker)
public:
    Engine::Transform* barPoint = nullptr;
    std::string idleAnimationName = "Idle";
    std::string workAnimationName = "Work";
    std::string customerAnimation;

    void Serialize(Engine::FieldReader& f) {
        f("barPoint", barPoint)("idleAnimationName", idleAnimationName)(
            "workAnimationName", workAnimationName)("customerAnimation", customerAnimation);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    Worker() = default;
    Worker(const Worker& other);

    void StartWork(float time, const std::string& bubbleIcon, std::function<void()> onWorkComplete);
    virtual bool IsWorking() const { return isWorking; }
    virtual void SetIsWorking(bool value);
    bool IsActive() const;
    const std::string& CustomerAnimation() const { return customerAnimation; }
    // The bubble's fill: 0 at the start of a work, towards 1 at its end.
    float BubbleFill() const { return bubbleFill; }
    const std::string& BubbleIcon() const { return bubbleIcon; }
    float WorkTimer() const { return workTimer; }

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void Play();
    float workTimer = 0;
    float maxWorkTimer = 0;
    std::function<void()> onWorkComplete;
    Engine::Ref<Engine::Animator> animator;
    bool isWorking = false;
    float bubbleFill = 0;
    std::string bubbleIcon;
    // The pooled bubble of the current work; the component keeps track of the copy's life.
    Engine::Ref<Engine::Component> bubbleLife;
    IProgressBubble* bubble = nullptr;
    void HideBubble();
    bool started = false;
};

}  // namespace Game
