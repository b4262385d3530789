#pragma once
#include <string>
#include <vector>

namespace Data {

enum class RequirementType { Unknown = 0, BuildingBought = 1 };

// What must be owned before a building is offered for sale.
class Requirement {
public:
    Requirement() = default;
    // "building cashier_1" or "buildingbought cashier_1"; anything else is Unknown.
    explicit Requirement(const std::string& text);

    RequirementType Type() const { return type; }
    const std::string& Data() const { return data; }

    // Unknown is always met; BuildingBought needs the named building (any letter case) among the owned.
    bool CheckOwned(const std::vector<std::string>& ownedBuildingNames) const;
    // BuildingBought: the localized "department_lock"; otherwise "{type} {data}".
    std::string ToString() const;
    void SetUnknown();

private:
    RequirementType type = RequirementType::Unknown;
    std::string data;
};

}  // namespace Data
