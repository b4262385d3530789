/*
 * Declares the plate on which a building is offered, joining scene-wired parts with the state of a
 * running sale. Serialize reads the renderer, material descriptions and objects to toggle; price,
 * action and wallet link exist only at run time and are filled by StartSelling. The parts may be
 * missing, since SetState checks each before using it.
 */
#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "data/catalog/Price.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/Renderers.h"
#include "engine/resources/FieldReader.h"
#include "game/buildings/WalletLink.h"
#include "game/world/WorldContracts.h"

namespace Data {
class StoredInfo;
class WalletInfo;
}  // namespace Data

namespace Game {

// InActive switches the renderer off, Active shows the staff and clears the obstacle, and the
// other two are the sale states, where EnoughMoney adds its effect.
enum class VisualState { Active = 0, InActive = 1, ReadyToBuy = 2, EnoughMoney = 3 };
ENGINE_ENUM_NAMES(VisualState, {"Active", VisualState::Active}, {"InActive", VisualState::InActive},
                  {"ReadyToBuy", VisualState::ReadyToBuy}, {"EnoughMoney", VisualState::EnoughMoney})

// The ground plate that offers a building for sale.
class BuildingPlatform : public Engine::Component, public IClickable {
    ENGINE_COMPONENT(BuildingPlatform)
public:
    // May be left empty: SetState then looks for a renderer on the plate's own object.
    Engine::Ref<Engine::MeshRenderer> meshRenderer;
    // Only a description; the material itself is built when a state first needs it.
    std::optional<Engine::MaterialDescription> activeMaterial;
    std::optional<Engine::MaterialDescription> readyToBuyMaterial;
    // Shown in both sale states, not just in the state of the same name.
    Engine::Ref<Engine::GameObject> readyToBuy;
    Engine::Ref<Engine::GameObject> enoughMoneyEffect;
    Engine::Ref<Engine::GameObject> blockObstacle;
    Engine::Ref<Engine::GameObject> staff;

    void Serialize(Engine::FieldReader& f) {
        f("meshRenderer", meshRenderer)("activeMaterial", activeMaterial)("readyToBuyMaterial",
                                                                          readyToBuyMaterial);
        f("readyToBuy", readyToBuy)("enoughMoneyEffect", enoughMoneyEffect)("blockObstacle", blockObstacle)(
            "staff", staff);
    }
    ENGINE_SERIALIZED_REFERENCES

public:
    BuildingPlatform() = default;
    BuildingPlatform(const BuildingPlatform& other);
    ~BuildingPlatform() override;

    VisualState State() const { return state; }
    void SetState(VisualState value);
    // Empty until the first StartSelling, and kept after the sale ends, so a value here does not
    // prove the plate is on sale.
    const std::optional<Data::Price>& SalePrice() const { return price; }
    void StartSelling(Data::Price price, std::function<void()> onClick);
    void CheckMoneyEnough(const Data::WalletInfo& wallet);
    void Click() override;
    int ClickPriority() const override { return 0; }
    void OnDestroy() override;

private:
    std::shared_ptr<Engine::Material> Built(const std::optional<Engine::MaterialDescription>& d,
                                            std::shared_ptr<Engine::Material>& cache);

    // The initial value alone changes nothing on screen; SetState has to be called to hide the
    // plate.
    VisualState state = VisualState::InActive;
    std::optional<Data::Price> price;
    std::function<void()> onClick;
    // Each is built once, so a description changed afterwards has no effect on the plate.
    std::shared_ptr<Engine::Material> activeBuilt, readyBuilt;
    // Its callback captures this, so OnDestroy resets it.
    WalletLink walletLink;
};

}  // namespace Game
