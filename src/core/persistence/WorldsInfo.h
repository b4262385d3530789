#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/persistence/StoredInfo.h"
#include "core/persistence/WorldRow.h"

namespace Data {

// "worlds": the world being played and the progress of every world entered so far.
class WorldsInfo : public StoredInfo {
public:
    std::string currentWorld;
    // World name → row, in order of creation. Rows are shared so live code may keep them.
    std::vector<std::pair<std::string, std::shared_ptr<WorldRow>>> worlds;

    std::shared_ptr<Data::World> CurrentWorld() const;
    // Present after CheckFields whenever the catalogue has a world.
    std::shared_ptr<WorldRow> CurrentWorldsState() const;
    std::vector<std::shared_ptr<WorldRow>> AllWorldsState() const;
    std::shared_ptr<WorldRow> Row(const std::string& worldName) const;
    void ChooseWorld(const Data::World& world);
    void ChooseWorld(const std::string& worldName);

    std::string Key() const override { return "worlds"; }
    using StoredInfo::SetValues;
    void SetValues(const StoredInfo* storedInfo) override;
    std::string SerializedData() const override;
    void CheckFields() override;

    std::optional<std::string> WorldsData() const;
    void SetWorldsData(const std::optional<std::string>& data);

protected:
    std::unique_ptr<StoredInfo> Fresh() const override { return std::make_unique<WorldsInfo>(); }
    void ReadJson(const nlohmann::json& j) override;
};

}  // namespace Data
