/*
 * Keeps one row of progress per entered world and makes sure the current world is one the
 * catalogue knows and has a row. Choosing a world, copying another profile section and reading
 * stored data end in CheckFields, which repairs the choice and creates the missing row. Rows are
 * looked up by name in a plain list, so whoever adds one must first check that the name is absent.
 */
#include "core/persistence/WorldsInfo.h"

#include "data/catalog/World.h"
#include "engine/core/Log.h"

namespace Data {

std::shared_ptr<Data::World> WorldsInfo::CurrentWorld() const {
    return Worlds::Instance().Get(currentWorld);
}

std::shared_ptr<WorldRow> WorldsInfo::Row(const std::string& worldName) const {
    for (const auto& [name, row] : worlds)
        if (name == worldName) return row;
    return nullptr;
}

std::shared_ptr<WorldRow> WorldsInfo::CurrentWorldsState() const {
    return Row(currentWorld);
}

std::vector<std::shared_ptr<WorldRow>> WorldsInfo::AllWorldsState() const {
    std::vector<std::shared_ptr<WorldRow>> rows;
    for (const auto& [name, row] : worlds) rows.push_back(row);
    return rows;
}

void WorldsInfo::ChooseWorld(const Data::World& world) {
    currentWorld = world.Name;
    CheckFields();
}

void WorldsInfo::ChooseWorld(const std::string& worldName) {
    // A name the catalogue lacks leaves the current choice as it was.
    if (auto w = Worlds::Instance().Get(worldName)) ChooseWorld(*w);
}

void WorldsInfo::CheckFields() {
    auto& catalogue = Worlds::Instance();
    if (!catalogue.Get(currentWorld)) {
        if (auto first = catalogue.First()) {
            // ChooseWorld calls back into CheckFields, and that nested call creates the row. The
            // recursion ends because the catalogue finds the name just taken from it.
            ChooseWorld(*first);
            return;
        }
        // No catalogue to choose from: keep what is stored.
    }
    if (!currentWorld.empty() && !Row(currentWorld))
        worlds.emplace_back(currentWorld, std::make_shared<WorldRow>(currentWorld));
}

void WorldsInfo::SetValues(const StoredInfo* storedInfo) {
    auto* o = dynamic_cast<const WorldsInfo*>(storedInfo);
    // Null or another kind of section changes nothing and raises no change event.
    if (!o) return;
    for (const auto& [name, row] : o->worlds) {
        // An existing row is updated in place, so code holding its shared pointer sees the new
        // values. Rows the source lacks are kept.
        if (auto mine = Row(name))
            mine->SetValues(*row);
        else
            worlds.emplace_back(name, std::make_shared<WorldRow>(*row));
    }
    currentWorld = o->currentWorld;
    CheckFields();
    RaiseChanged();
}

std::optional<std::string> WorldsInfo::WorldsData() const {
    if (worlds.empty()) return std::nullopt;
    OrderedJson list = OrderedJson::array();
    for (const auto& [name, row] : worlds) list.push_back(row->ToJson<OrderedJson>());
    // The replace handler substitutes invalid UTF-8, where the default one would throw and lose
    // the save.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void WorldsInfo::SetWorldsData(const std::optional<std::string>& data) {
    if (!data || data->empty()) return;
    try {
        nlohmann::json list = ParseJson(*data);
        if (!list.is_array())
            throw nlohmann::json::type_error::create(302, "worldsData is not an array", nullptr);
        for (const auto& e : list) {
            // A throw here leaves the loop: rows already added stay, and the remaining entries are
            // not read.
            WorldRow row = WorldRow::FromJson(e);
            if (Row(row.WorldName)) {
                // The stored data is at fault; the first row wins rather than the whole profile failing.
                Engine::Debug::LogError("Section \"worlds\": a second row for world \"" + row.WorldName +
                                        "\" is ignored.");
                continue;
            }
            // The name is copied first, since moving the row would empty it before the pair is
            // built.
            std::string name = row.WorldName;
            worlds.emplace_back(name, std::make_shared<WorldRow>(std::move(row)));
        }
    } catch (const nlohmann::json::exception& e) {
        Engine::Debug::LogError(std::string("Section \"worlds\": worldsData not read: ") + e.what());
    }
    CheckFields();
}

std::string WorldsInfo::SerializedData() const {
    OrderedJson j;
    j["currentWorld"] = currentWorld;
    auto data = WorldsData();
    // The list is stored as a string holding JSON, not as a nested array, which is why reading
    // parses it a second time.
    j["worldsData"] = data ? OrderedJson(*data) : OrderedJson(nullptr);
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void WorldsInfo::ReadJson(const nlohmann::json& j) {
    // Must precede SetWorldsData, whose final CheckFields creates a row for whatever currentWorld
    // holds by then.
    if (auto v = JsonForms::Text(j, "currentWorld")) currentWorld = *v;
    if (j.contains("worldsData")) SetWorldsData(JsonForms::Text(j, "worldsData"));
}

}  // namespace Data
