#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/resources/FieldReader.h"
#include "game/customers/CustomerState.h"
#include "game/world/ActiveVisualObject.h"

namespace Game {

// A product shown on one body part.
struct PartVisual {
    PartPlace Place = PartPlace::None;
    Engine::Ref<Engine::GameObject> Effect;

    void Serialize(Engine::FieldReader& f) { f("Place", Place)("Effect", Effect); }
};

// The look of a customer, with the products it bought shown on its body.
class CustomerVisualObject : public ActiveVisualObject {
    ENGINE_COMPONENT(CustomerVisualObject)
public:
    std::vector<PartVisual> partsVisual;

    void Serialize(Engine::FieldReader& f) { f("partsVisual", partsVisual); }
    ENGINE_SERIALIZED_REFERENCES
public:
    using ActiveVisualObject::Hide;
    // A look from the pool never shows the products of its previous customer.
    void Show(Engine::GameObject* parent) override;
    void Show(PartPlace place) { SwitchState(place, true); }
    void Hide(PartPlace place) { SwitchState(place, false); }
    void SwitchState(PartPlace place, bool state);
    void HideAll();
};

}  // namespace Game
