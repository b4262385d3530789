/*
 * Checks that a requirement such as "building cashier_1" is met only once the world row owns that
 * building, and that a building's availability follows its requirement.
 */
#include <gtest/gtest.h>

#include "core/persistence/WorldRow.h"
#include "data/catalog/BuildingInfo.h"
#include "data/catalog/Requirement.h"

namespace {

TEST(RequirementTest, ChecksTheWorldRowsBuildings) {
    Data::WorldRow row;
    Data::Requirement needsCash("building cashier_1");
    Data::BuildingInfo locked("department_bakery");
    locked.Requirement = needsCash;
    EXPECT_FALSE(Data::RequirementMet(needsCash, nullptr));
    EXPECT_FALSE(Data::RequirementMet(needsCash, &row));  // the row owns nothing yet
    EXPECT_FALSE(Data::BuildingAvailable(locked, &row));
    // The capitals show that building ids match without regard to case.
    row.Buildings = std::vector<Data::BuildingState>{{"parking", 2}, {"CASHIER_1", 1}};
    EXPECT_TRUE(Data::RequirementMet(needsCash, &row));
    EXPECT_TRUE(Data::BuildingAvailable(locked, &row));
    EXPECT_TRUE(Data::BuildingAvailable(Data::BuildingInfo("parking"), nullptr));
    // A condition that does not start with "building" passes even without a row.
    EXPECT_TRUE(Data::RequirementMet(Data::Requirement("owns cashier_1"), nullptr));
}

}  // namespace
