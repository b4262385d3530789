/*
 * Takes walking times and queue limits from a table of key and value lines, and hands out random
 * walking times within the loaded ranges. OnData reads from the very first line, as it expects no
 * heading row, and matches the first cell of each line against known keys without regard to case.
 * A key that the table leaves out keeps its current value.
 */
#include "data/catalog/CustomersTimings.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Strings.h"
#include "data/remote/ShippedInstance.h"

namespace Data {

namespace {

// Strips spaces and tabs only; from_chars would fail on a leading one.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// An integer cell; "3.0" and "3,5" are no integers and read as 0.
int ReadInteger(const std::string& cell) {
    std::string text(cell);
    for (char& c : text)
        if (c == '.') c = ',';
    std::string_view t = Trim(text);
    // from_chars takes a minus sign but no plus, so "+5" must lose its sign to read as 5.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int value = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole cell has to be the number: "12x" stops early and an overflowing value sets an
    // error, so both give 0.
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size()) return 0;
    return value;
}

float ReadFloat(const std::string& cell) {
    double v = RemoteData::TryGetDouble(cell);
    // TryGetDouble answers -1 for an unreadable cell; a real -1 is no chance either.
    return v < 0 ? 0.f : static_cast<float>(v);
}

}  // namespace

CustomersTimings& CustomersTimings::Instance() {
    return ShippedInstance<CustomersTimings>::Get([] {
        return LoadShippedTable<CustomersTimings>(AssetPath, "Data.World.CustomersTimings cannot be instanced.");
    });
}

void CustomersTimings::SetInstance(std::shared_ptr<CustomersTimings> timings) {
    ShippedInstance<CustomersTimings>::Set(std::move(timings));
}

float CustomersTimings::Draw(const std::pair<float, float>& r) {
    return Engine::Random::Range(r.first, r.second);
}
float CustomersTimings::MoveToEnter() const {
    return Draw(moveToEnter);
}
float CustomersTimings::MoveBetweenDepartments() const {
    return Draw(moveBetweenDepartments);
}
float CustomersTimings::MoveToExit() const {
    return Draw(moveToExit);
}

void CustomersTimings::OnData(const TSVTable& table) {
    if (table.empty()) {
        LogWarning("CustomersTimings table is empty");
        return;
    }
    // Read into a copy so that a broken line leaves every value as it was.
    auto enter = moveToEnter, between = moveBetweenDepartments, exit = moveToExit;
    float chance = baseDepartmentChance;
    int maxQueue = departmentMaxQueue, perWorker = departmentMaxQueuePerWorker, cash = cashMaxQueue;
    for (std::size_t r = 0; r < table.size(); ++r) {
        const TSVRow& line = table[r];
        if (line.empty() || Engine::Strings::IsBlank(line[0])) continue;
        // Unknown keys are ignored, and a repeated key overwrites the earlier line's value.
        const std::string key = Engine::Strings::ToLower(line[0]);
        auto range = [&](std::pair<float, float>& target) {
            // Needs min in column 1 and max in column 2. A line too short for either makes Cell
            // throw out of OnData, before the members below are touched.
            target.first = static_cast<float>(TryGetDouble(Cell(table, r, 1)));
            target.second = static_cast<float>(TryGetDouble(Cell(table, r, 2)));
        };
        if (key == "movetoenter")
            range(enter);
        else if (key == "movebetweendepartments")
            range(between);
        else if (key == "movetoexit")
            range(exit);
        else if (key == "cashmaxqueue")
            cash = ReadInteger(Cell(table, r, 1));
        else if (key == "departmentmaxqueue")
            maxQueue = ReadInteger(Cell(table, r, 1));
        else if (key == "departmentmaxqueueperworker")
            perWorker = ReadInteger(Cell(table, r, 1));
        else if (key == "basedepartmentchance")
            chance = ReadFloat(Cell(table, r, 1));
    }
    // Nothing from here on can throw, so the seven values change together or not at all.
    moveToEnter = enter;
    moveBetweenDepartments = between;
    moveToExit = exit;
    baseDepartmentChance = chance;
    departmentMaxQueue = maxQueue;
    departmentMaxQueuePerWorker = perWorker;
    cashMaxQueue = cash;
}

}  // namespace Data
