#pragma once
#include <string>
#include <vector>

namespace Data {

class WorldRow;

enum class RequirementType { Unknown = 0, BuildingBought = 1 };

// What must be owned before a building is offered for sale.
class Requirement {
public:
    Requirement() = default;
    // "building cashier_1" or "buildingbought cashier_1"; anything else is Unknown.
    explicit Requirement(const std::string& text);

    RequirementType Type() const { return type; }
    const std::string& Data() const { return data; }

    // Unknown is always met; BuildingBought needs the named building (any letter case) in the row.
    bool Check(const WorldRow* worldRow) const;
    bool Check(const WorldRow& worldRow) const { return Check(&worldRow); }
    // The same test against the names of the owned buildings.
    bool CheckOwned(const std::vector<std::string>& ownedBuildingNames) const;
    // BuildingBought: the localized "department_lock"; otherwise "{type} {data}".
    std::string ToString() const;
    void SetUnknown();

private:
    RequirementType type = RequirementType::Unknown;
    std::string data;
};

}  // namespace Data
