/*
 * Keeps the catalogue of timed buffs and applies or withdraws a buff's parameter values on a
 * BonusManager. The first Instance() call builds the catalogue from JSON, where Load picks a class
 * by an entry's "type" and lets its Read fill the fields. Get then hands out borrowed pointers,
 * which end with the next Load or Reset unless the buff is shared elsewhere. Remove has to meet
 * the same Values that Add used, or the two do not cancel out.
 */
#include "game/progression/bonuses/Buffs.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/progression/bonuses/BonusManager.h"
#include "game/progression/bonuses/Text.h"

namespace Data {

namespace {
// The holder is allocated once and never deleted, so the catalogue is not destroyed during static
// destruction at exit; Reset empties it.
std::unique_ptr<Buffs>& Slot() {
    static std::unique_ptr<Buffs>* s = new std::unique_ptr<Buffs>();
    return *s;
}
// One field list for both buff classes: param is null for a plain BaseBuff, and "Values" is then
// not asked for.
struct BuffFields {
    BaseBuff* buff;
    ParamBuff* param;
    void Serialize(Engine::FieldReader& f) {
        f("Name", buff->Name)("Icon", buff->Icon)("TimeSeconds", buff->TimeSeconds);
        if (param) f("Values", param->Values);
    }
};
}  // namespace

void BaseBuff::Add(Game::BonusManager&) {}
void BaseBuff::Remove(Game::BonusManager&) {}
void BaseBuff::Read(const nlohmann::json& j, const std::string& context) {
    BuffFields fields{this, nullptr};
    Engine::ReadFields(WithoutType(j), fields, context);
}

void ParamBuff::Add(Game::BonusManager& manager) {
    manager.AddParams(&Values);
    auto* go = Engine::GameObject::Create("Buff_" + Name);
    manager.AddBehaviour(go->AddComponent<Game::ParamBuffBehaviour>(), *this);
}
void ParamBuff::Remove(Game::BonusManager& manager) {
    // Undoes Add entry by entry: a value of 0.5 goes in again as -0.5 under the same Type.
    for (const auto& v : Values) manager.AddParams(-v);
}
void ParamBuff::Read(const nlohmann::json& j, const std::string& context) {
    BuffFields fields{this, this};
    Engine::ReadFields(WithoutType(j), fields, context);
}

Buffs& Buffs::Instance() {
    auto& s = Slot();
    if (!s) {
        // The slot is filled before loading, so after a failed load the empty catalogue stays and
        // is not loaded again until Reset.
        s = std::make_unique<Buffs>();
        if (auto json = Engine::Resources::LoadJson("Data/Bonuses/Buffs"))
            s->Load(*json);
        else
            Engine::Debug::LogError("Buffs cannot be instanced.");
    }
    return *s;
}

BaseBuff* Buffs::Get(const std::string& name) const {
    for (auto& b : Items)
        if (b && Bonuses::EqualsIgnoreCase(b->Name, name)) return b.get();
    return nullptr;
}

void Buffs::Load(const nlohmann::json& asset, const std::string& context) {
    // Items are asset paths (the buff is named after its file) or inline objects with a Name.
    Items.clear();
    auto it = asset.find("Items");
    if (!asset.is_object() || it == asset.end() || !it->is_array()) {
        Engine::Debug::LogError(context + ": \"Items\" must be a list of buffs.");
        return;
    }
    for (const auto& entry : *it) {
        nlohmann::json item = entry;
        std::string assetName;
        if (entry.is_string()) {
            const std::string path = entry.get<std::string>();
            auto loaded = Engine::Resources::LoadJson(path);
            if (!loaded) continue;  // Resources logged what is wrong with it
            item = *loaded;
            // "Data/Buffs/rush" gives "rush"; a path without a slash is used whole.
            assetName = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
        }
        if (!item.is_object()) {
            Engine::Debug::LogWarning(context + ": a buff entry is not an object; skipped.");
            continue;
        }
        // A Name inside the file wins over the file's own name.
        if (!assetName.empty() && !item.contains("Name")) item["Name"] = assetName;
        std::string type = item.value("type", std::string("ParamBuff"));
        std::shared_ptr<BaseBuff> buff;
        if (type == "ParamBuff")
            buff = std::make_shared<ParamBuff>();
        else if (type == "BaseBuff")
            buff = std::make_shared<BaseBuff>();
        else {
            Engine::Debug::LogWarning(context + ": unknown buff type \"" + type + "\"; skipped.");
            continue;
        }
        buff->Read(item, context);
        if (buff->Name.empty()) {
            Engine::Debug::LogWarning(context + ": a buff without a Name; skipped.");
            continue;
        }
        Items.push_back(std::move(buff));
    }
}

void Buffs::Reset() { Slot().reset(); }

}  // namespace Data
