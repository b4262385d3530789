/*
 * Loads the showroom scene and hands back pointers to known pieces of it, together with a crowd of
 * shoppers placed and animated in code. Build registers the component types, loads the scene,
 * looks up each piece by path and then has the crowd spawn. Spawn fills the walker list once, and
 * from then on Update moves those bodies around their stored home positions.
 */
#include "engine/showroom/Showroom.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Sprites.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

namespace Engine::Showroom {

void CrowdMotion::Spawn() {
    if (spawned_) return;
    // Set before the loop, so a spawn cut short by a missing prefab is not tried again by a later
    // call.
    spawned_ = true;
    // At least 1, because the loop divides by it.
    const int cols = std::max(columns, 1);
    for (int i = 0; i < count; ++i) {
        GameObject* body = Resources::InstantiatePrefab(shopper.path, gameObject());
        if (!body) return;  // the missing prefab is logged once, not for every shopper
        const int cx = i % cols, cz = i / cols;
        // With 50 columns and a spacing of 1 by 1, shopper 53 has cx 3 and cz 1, an odd row, so it
        // stands at x 3.5, z 1 from the origin.
        Vector3 home = origin + Vector3(float(cx) * spacing.x + (cz % 2 ? spacing.x * 0.5f : 0.f), 0,
                                        float(cz) * spacing.y);
        body->transform().SetLocalPosition(home);
        // A spread that keeps neighbours, in a row and between rows, apart in colour.
        if (auto* mr = body->GetComponent<MeshRenderer>(); mr && !colors.empty())
            mr->color = colors[size_t(i * 7 + i / 3) % colors.size()];
        walkers_.push_back({Ref<GameObject>(body), home, float(i) * 0.37f});
    }
}

// Bodies that are gone or have no MeshRenderer are left out, so an index here need not be the
// shopper's number.
std::vector<MeshRenderer*> CrowdMotion::shoppers() const {
    std::vector<MeshRenderer*> out;
    for (const Walker& w : walkers_)
        if (GameObject* body = w.body.get())
            if (auto* mr = body->GetComponent<MeshRenderer>()) out.push_back(mr);
    return out;
}

void CrowdMotion::Update() {
    const float t = float(Time::time());
    for (const Walker& w : walkers_) {
        GameObject* body = w.body.get();
        if (!body) continue;
        const float p = w.phase + t * 3.f;
        // Worked out from home each frame, so offsets never add up. The absolute sine keeps the
        // bob between 0 and 0.12 above home.
        body->transform().SetLocalPosition(
            w.home + Vector3(std::sin(p * 0.3f) * 0.15f, std::abs(std::sin(p)) * 0.12f, 0));
    }
}

void RegisterComponents() {
    ComponentRegistry::Register<CrowdMotion>();
}

// The crowd is not tested: an empty one can still be complete.
bool Scene::complete() const {
    return camera && light && redBox && hudPanel && coinsText && coinIcon && progressFill && canvas;
}

namespace {

template <class T>
T* Piece(const Engine::Scene& scene, const std::string& path) {
    GameObject* go = scene.Find(path);
    T* found = go ? go->GetComponent<T>() : nullptr;
    if (!found) Debug::LogError("The showroom has no " + std::string(T::StaticTypeName()) + " at '" + path + "'");
    return found;
}

}  // namespace

Scene Build(int crowdCount) {
    Scene out;
    Sprites::InstallBuiltins();
    RegisterRenderComponents();
    UI::RegisterComponents();
    RegisterComponents();
    if (!SceneLoader::LoadScene("showroom")) return out;

    const Engine::Scene& scene = SceneManager::ActiveScene();
    out.camera = Piece<Camera>(scene, "Main Camera");
    out.light = Piece<Light>(scene, "Sun");
    out.redBox = Piece<MeshRenderer>(scene, "World/Store/Cash Desk");
    out.hudPanel = Piece<UI::Image>(scene, "Canvas/Top Bar");
    out.coinsText = Piece<UI::Text>(scene, "Canvas/Top Bar/Coins/Amount");
    out.coinIcon = Piece<UI::Image>(scene, "Canvas/Top Bar/Coins/Icon");
    out.progressFill = Piece<UI::Image>(scene, "Canvas/Progress/Fill");
    out.canvas = Piece<UI::Canvas>(scene, "Canvas");
    if (out.redBox) out.boxColor = out.redBox->color;
    if (out.hudPanel) out.panelColor = out.hudPanel->color;
    if (auto* crowd = Piece<CrowdMotion>(scene, "World/Crowd")) {
        // The count has to be set before Spawn, which places shoppers only on its first call.
        crowd->count = crowdCount;
        crowd->Spawn();
        out.crowd = crowd->shoppers();
    }
    return out;
}

}  // namespace Engine::Showroom
