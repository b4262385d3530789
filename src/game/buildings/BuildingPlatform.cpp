/*
 * Switches a building's ground plate between its looks and runs its sale. StartSelling stores the
 * price and tap action, then wallet changes move the plate between ReadyToBuy and EnoughMoney.
 * SetState applies the look for each state, and taps count only in the two sale states.
 */
#include "game/buildings/BuildingPlatform.h"

#include "core/persistence/WalletInfo.h"
#include "engine/core/GameObject.h"

namespace Game {

// Price, tap action, wallet subscription and built materials are left out, so a copy ignores taps
// until StartSelling is called on it.
BuildingPlatform::BuildingPlatform(const BuildingPlatform& other)
    : Engine::Component(other),
      meshRenderer(other.meshRenderer),
      activeMaterial(other.activeMaterial),
      readyToBuyMaterial(other.readyToBuyMaterial),
      readyToBuy(other.readyToBuy),
      enoughMoneyEffect(other.enoughMoneyEffect),
      blockObstacle(other.blockObstacle),
      staff(other.staff),
      state(other.state) {}

BuildingPlatform::~BuildingPlatform() = default;

std::shared_ptr<Engine::Material> BuildingPlatform::Built(const std::optional<Engine::MaterialDescription>& d,
                                                          std::shared_ptr<Engine::Material>& cache) {
    // No description gives null, and SetState then keeps the renderer's current material.
    if (!d) return nullptr;
    if (!cache) cache = d->Build();
    return cache;
}

void BuildingPlatform::SetState(VisualState value) {
    state = value;
    if (!meshRenderer && gameObject()) meshRenderer = gameObject()->GetComponent<Engine::MeshRenderer>();
    const bool visible = value != VisualState::InActive;
    if (Engine::MeshRenderer* r = meshRenderer.get()) {
        r->SetEnabled(visible);
        auto m = value == VisualState::Active ? Built(activeMaterial, activeBuilt)
                                              : Built(readyToBuyMaterial, readyBuilt);
        if (m) r->sharedMaterial = m;
    }
    auto show = [](const Engine::Ref<Engine::GameObject>& o, bool on) {
        if (o) o->SetActive(on);
    };
    show(readyToBuy, value == VisualState::ReadyToBuy || value == VisualState::EnoughMoney);
    show(enoughMoneyEffect, value == VisualState::EnoughMoney);
    // The obstacle also stays up while the plate is InActive, when nothing is offered yet.
    show(blockObstacle, value != VisualState::Active);
    show(staff, value == VisualState::Active);
}

void BuildingPlatform::StartSelling(Data::Price salePrice, std::function<void()> action) {
    price = salePrice;
    onClick = std::move(action);
    SetState(VisualState::ReadyToBuy);
    // Checked at once so that a wallet that is already full enough shows without waiting for its
    // next change. Price and state must be set first, or the check returns early.
    if (Data::WalletInfo* wallet = WalletLink::Current()) CheckMoneyEnough(*wallet);
    walletLink.Subscribe([this](const Data::WalletInfo& w) { CheckMoneyEnough(w); });
}

void BuildingPlatform::CheckMoneyEnough(const Data::WalletInfo& wallet) {
    if (!price || (state != VisualState::ReadyToBuy && state != VisualState::EnoughMoney)) return;
    const VisualState next = wallet.Check(*price) ? VisualState::EnoughMoney : VisualState::ReadyToBuy;
    // Skips the visual work for wallet changes that do not cross the price.
    if (next != state) SetState(next);
}

void BuildingPlatform::Click() {
    // The price outlives the sale, so it is the state that stops taps on an Active plate.
    if (!price || (state != VisualState::ReadyToBuy && state != VisualState::EnoughMoney)) return;
    if (onClick) onClick();
}

void BuildingPlatform::OnDestroy() {
    walletLink.Reset();
}

}  // namespace Game
