// Stored numbers that do not fit the field they are read into (or are no numbers at all) are refused like
// any unreadable value of their section: the section keeps what it had, the error names the field, and no
// out-of-range conversion ever happens (the sanitizer build would stop on one).
#include "Support.h"
#include "core/persistence/UserInfo.h"
#include "engine/core/JsonNumber.h"

using namespace Data;
using SaveTest::StoreTest;

namespace {

using StoredNumbersTest = StoreTest;

TEST(JsonNumberTest, ConvertsOnlyNumbersThatFit) {
    using Engine::Json::ToNumber;
    struct Case {
        const char* json;
        std::optional<int> asInt;
        std::optional<double> asDouble;
    } cases[] = {
        {"7", 7, 7.0},
        {"-2147483648", -2147483648, -2147483648.0},
        {"2147483647", 2147483647, 2147483647.0},
        {"2147483648", std::nullopt, 2147483648.0},
        {"9e9", std::nullopt, 9e9},
        {"-9e9", std::nullopt, -9e9},
        {"5.0", 5, 5.0},
        {"2.5", std::nullopt, 2.5},
        {"18446744073709551615", std::nullopt, 18446744073709551615.0},
        {"\"5\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto j = nlohmann::json::parse(c.json);
        EXPECT_EQ(ToNumber<int>(j), c.asInt);
        EXPECT_EQ(ToNumber<double>(j), c.asDouble);
    }
    EXPECT_FALSE(ToNumber<float>(nlohmann::json(1e300)));
    EXPECT_EQ(ToNumber<std::uint8_t>(nlohmann::json(255)), std::uint8_t{255});
    EXPECT_FALSE(ToNumber<std::uint8_t>(nlohmann::json(-1)));
}

TEST_F(StoredNumbersTest, AFieldThatDoesNotFitIsRefusedAsUnreadable) {
    SaveTest::InstallCatalogues();
    UserInfo user;
    user.LoadLocal();
    user.Statistics->values = {4, 3, 2, 1, 0};
    user.Main->Level = 6;
    struct Case {
        const char* section;
        std::string text;
        const char* named;  // what the logged error names
    } cases[] = {
        {"stats", R"({"values":[9e9]})", "values"},
        {"stats", R"({"values":[1,"2"]})", "values"},
        {"stats", R"({"values":[1],"PlayStarts":"soon"})", "PlayStarts"},
        {"main", R"({"Name":"Somebody","Level":2.5})", "Level"},
        {"main", R"({"Name":"Somebody","Rating":-3000000000})", "Rating"},
        {"wallet", R"({"values":[1,"many"]})", "values"},
        {"worlds", R"({"currentWorld":"World1","worldsData":"[{\"WorldName\":\"World1\",\"Buildings\":[{\"Name\":\"parking\",\"Upgrades\":[9e9]}]}]"})",
         "Upgrades"},
        {"worlds", R"({"currentWorld":"World1","worldsData":"[{\"WorldName\":\"World1\",\"LastMoneyGain\":\"x\"}]"})",
         "LastMoneyGain"},
        {"worlds", R"({"currentWorld":"World1","worldsData":"[{\"WorldName\":\"World1\",\"Creatures\":[{\"Name\":\"cat\",\"Count\":1e10}]}]"})",
         "Count"},
        {"market", R"({"ItemsData":"[{\"Key\":\"a\",\"Count\":9e9}]"})", "Count"},
        {"market", R"({"ItemsData":"[{\"Key\":\"a\",\"LastUpdate\":[]}]"})", "LastUpdate"},
        {"quests", R"({"completedQuestsData":"[1,9e9]"})", "id list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StoredInfo* section = nullptr;
        for (StoredInfo* s : user.Infos)
            if (s->Key() == c.section) section = s;
        ASSERT_TRUE(section);
        const std::string before = section->SerializedData();
        Engine::LogCapture log;
        section->SetValues(c.text);
        if (std::string(c.section) == "worlds") {
            // Its rows are read whole or not at all: the current world comes back as a fresh row.
            const std::string now = section->SerializedData();
            EXPECT_NE(now.find(R"(\"Buildings\":null,\"Creatures\":null)"), std::string::npos) << now;
        } else {
            EXPECT_EQ(section->SerializedData(), before);
        }
        EXPECT_TRUE(log.Contains(c.named, Engine::LogLevel::Error)) << c.named;
    }
    EXPECT_EQ(user.Statistics->values, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(user.Main->Level, 6);
}

}  // namespace
