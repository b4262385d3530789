// Catalogue table texts from outside (buildings, customer timings, creatures, quests, talents): any bytes,
// never a crash or a hang; a refused text keeps the previous rows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "data/catalog/Buildings.h"
#include "data/catalog/Creatures.h"
#include "data/catalog/CustomersTimings.h"
#include "engine/core/Log.h"
#include "game/progression/bonuses/Talents.h"
#include "game/progression/quests/Quests.h"

namespace {
// Takes any table type with an OnData. A TableParseError is an accepted refusal and is dropped
// here; another exception type passes through and ends the run as a finding.
template <class T>
void Feed(const std::string& text, T& table) {
    try {
        table.OnData(text);
    } catch (const Data::TableParseError&) {
    }
}
// Made from an empty object, so the building has nothing but what BuildingFromJson fills in. The
// result may be null, which the caller tests.
std::shared_ptr<Data::BuildingInfo> Building(const char* name) {
    return Data::BuildingsInfos::BuildingFromJson(name, nlohmann::json::object());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The remainder picks the table and the other bytes are its text: a first byte of 7 gives 2,
    // the creatures. A sixth table needs a new divisor as well as a new case.
    switch (data[0] % 5) {
        case 0: {
            Data::BuildingsInfos t;
            t.name = "buildings";
            for (const char* n : {"parking", "department_fruits", "cashier_1"})
                if (auto b = Building(n)) t.buildings.push_back(b);
            Feed(text, t);
            break;
        }
        case 1: {
            Data::CustomersTimings t;
            t.name = "customers_timings";
            Feed(text, t);
            break;
        }
        case 2: {
            Data::CreaturesInfos t;
            t.name = "creatures";
            Feed(text, t);
            break;
        }
        case 3: {
            Data::QuestsInfos t;
            t.name = "quests";
            Feed(text, t);
            break;
        }
        default: {
            Data::TalentsList t;
            t.name = "talents";
            // Rows are matched to talents by id, and added levels are copied from a talent's first
            // one. So both "a" and "b" get one level before the text is fed.
            t.Load("talents", nlohmann::json::parse(R"({"Talents": [
                {"Name": "a", "Values": [{"Values": [{"Type": 0, "Value": 1}]}]},
                {"Name": "b", "Values": [{"Values": [{"Type": 2, "Value": 3600}]}]}]})"));
            Feed(text, t);
            break;
        }
    }
    return 0;
}
