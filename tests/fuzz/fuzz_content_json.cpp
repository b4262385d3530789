// The content JSON readers on arbitrary text: buildings, worlds, balance table assets, buffs, talents and
// animator controllers. The first byte picks the reader; each logs what it cannot use and goes on.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "data/balance/BalanceTables.h"
#include "data/catalog/Buildings.h"
#include "data/catalog/World.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "game/progression/bonuses/Buffs.h"
#include "game/progression/bonuses/Talents.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false, true);
    if (j.is_discarded()) return 0;
    try {
        switch (data[0] % 6) {
            case 0:
                Data::BuildingsInfos::BuildingFromJson("department_fruits", j);
                break;
            case 1:
                Data::Worlds::FromJson(j);
                break;
            case 2:
                Data::BalanceTables::BalanceTables::LoadTable("speed", j);
                break;
            case 3: {
                Data::Buffs buffs;
                buffs.Load(j, "fuzz");
                break;
            }
            case 4: {
                Data::TalentsList talents;
                talents.Load("talents", j);
                break;
            }
            default:
                Engine::AnimatorController::FromJson(j, "fuzz");
                break;
        }
    } catch (const nlohmann::json::exception&) {
        // The asset loaders catch these and keep their defaults.
    }
    return 0;
}
