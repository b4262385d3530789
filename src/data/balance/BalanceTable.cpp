/*
 * Turns downloaded tables into cost and value curves per key and answers lookups by key and level.
 * Each layout's OnData finds the level rows, reads its columns and hands the finished rows to
 * SetRows, which drops the index; the next lookup rebuilds it. Lookups are shared by the layouts,
 * which differ only in how many levels of a row are usable and where the value comes from. A table
 * that can't be read returns before SetRows, so the earlier curves stay in use.
 */
#include "data/balance/BalanceTable.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Strings.h"

namespace Data::BalanceTables {

namespace {
// Consecutive non-blank cells of the first line, from the first non-blank one: (column, key).
std::vector<std::pair<std::size_t, std::string>> ConsecutiveKeys(const TSVTable& table) {
    // The run ends at the first blank cell after it began: a header of blank, "a", "b", blank, "c"
    // gives (1, "a") and (2, "b"), and "c" is not seen.
    std::vector<std::pair<std::size_t, std::string>> keys;
    if (table.empty()) return keys;
    const auto& header = table[0];
    std::size_t c = 0;
    while (c < header.size() && SimpleTSVRemoteData::IsBlank(header[c])) ++c;
    for (; c < header.size() && !SimpleTSVRemoteData::IsBlank(header[c]); ++c)
        keys.emplace_back(c, header[c]);
    return keys;
}
}  // namespace

std::unique_ptr<BalanceTable> BalanceTable::Create(const std::string& type) {
    if (type == "BalanceTableBase") return std::make_unique<BalanceTableBase>();
    if (type == "BalanceTableCommonValues") return std::make_unique<BalanceTableCommonValues>();
    if (type == "BalanceTableOneValues") return std::make_unique<BalanceTableOneValues>();
    return nullptr;
}

void BalanceTable::SetRows(std::vector<KeyRow> newRows) {
    // Pointers obtained from FindRow or references into Rows() don't survive this, as the vector
    // they point into is replaced.
    rows = std::move(newRows);
    // A download replaced the rows: the old index would point at the old curves.
    initialized = false;
    rowsDictionary.clear();
}

void BalanceTable::BuildIndex() {
    rowsDictionary.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // emplace leaves an existing entry alone, so a repeated key keeps the index of its first
        // row.
        if (!rowsDictionary.emplace(rows[i].Key, i).second)
            LogWarning(fmt::format("duplicate key {}, the first row is used", rows[i].Key));
    }
    initialized = true;
}

const KeyRow* BalanceTable::FindRow(const std::string& key) {
    if (!initialized) BuildIndex();
    auto it = rowsDictionary.find(key);
    return it == rowsDictionary.end() ? nullptr : &rows[it->second];
}

Pair BalanceTable::GetPair(const std::string& key, int level) {
    const KeyRow* row = FindRow(key);
    // Level 0 must be refused here, because it would pass the size test and then index before the
    // start. The size test also covers ValueAt, which indexes unchecked. With 5 costs and 4
    // values, level 4 reads index 3 and level 5 gets the warning and zeros.
    if (row && level >= 1 && UsableLevels(*row) >= static_cast<std::size_t>(level)) {
        const auto i = static_cast<std::size_t>(level - 1);
        return {row->Cost[i], ValueAt(*row, i)};
    }
    Engine::Debug::LogWarning(fmt::format("{} key: {}, level: {} not found", name, key, level));
    return {0, 0};
}

int BalanceTable::MaxLevel(const std::string& key) {
    const KeyRow* row = FindRow(key);
    // An unknown key gives 0, which is below the first valid level, and unlike GetPair it logs
    // nothing here.
    return row ? static_cast<int>(UsableLevels(*row)) : 0;
}

BalanceTable::LevelRows BalanceTable::FindLevelRows(const TSVTable& table) const {
    LevelRows levels;
    for (std::size_t r = 0; r < table.size(); ++r) {
        // First cells "level", "1", "2", "", "3" give first 1 and last 2: the heading is passed
        // over, the blank ends the run and the later "3" is ignored.
        bool isLevel = !table[r].empty() && TryGetInt(table[r][0]) >= 0;
        if (isLevel) {
            if (levels.first < 0) levels.first = static_cast<int>(r);
            levels.last = static_cast<int>(r);
        } else if (levels.first >= 0) {
            break;
        }
    }
    return levels;
}

std::vector<double> BalanceTable::ReadColumn(const TSVTable& table, const LevelRows& levels,
                                             std::size_t column) {
    std::vector<double> out;
    out.reserve(levels.Count());
    // Without level rows first is -1, so the r >= 0 test keeps the loop from running at all.
    for (int r = levels.first; r >= 0 && r <= levels.last; ++r) {
        double v = TryGetDouble(Cell(table, static_cast<std::size_t>(r), column));
        // Stops instead of skipping, because position i has to stay level i + 1. A column of 10,
        // 20, blank, 40 gives only the first two costs.
        if (v < 0) break;
        out.push_back(v);
    }
    return out;
}

std::size_t BalanceTableBase::UsableLevels(const KeyRow& row) const {
    return std::min(row.Cost.size(), row.Values.size());
}

void BalanceTableBase::OnData(const TSVTable& table) {
    const LevelRows levels = FindLevelRows(table);
    Log(fmt::format("levelCount {}", levels.last - levels.first));
    // Without level rows both bounds are -1, and the rows already held are kept.
    if (levels.last == levels.first) return;

    std::vector<std::pair<std::size_t, std::string>> keys;
    // Past the check above the table has at least two rows, so the first one exists.
    const auto& header = table[0];
    std::size_t c = 0;
    while (c < header.size() && IsBlank(header[c])) ++c;
    // The key stands over its cost column and the value column follows, so the step is two and the
    // header over the values is never examined. Blank, "a", blank, "b", blank gives keys at
    // columns 1 and 3.
    for (; c < header.size() && !IsBlank(header[c]); c += 2) keys.emplace_back(c, header[c]);
    Log(fmt::format("keysCount {}", keys.size()));

    std::vector<KeyRow> parsed;
    parsed.reserve(keys.size());
    for (auto& [column, key] : keys) {
        KeyRow row{key, {}, {}};
        row.Cost.reserve(levels.Count());
        row.Values.reserve(levels.Count());
        for (int r = levels.first; r <= levels.last; ++r) {
            double cost = TryGetDouble(Cell(table, static_cast<std::size_t>(r), column));
            if (cost < 0) break;
            double value = TryGetDouble(Cell(table, static_cast<std::size_t>(r), column + 1));
            // Both cells are checked before either is stored, which keeps the two curves equally
            // long.
            if (value < 0) break;
            row.Cost.push_back(cost);
            row.Values.push_back(value);
        }
        parsed.push_back(std::move(row));
    }
    SetRows(std::move(parsed));
}

std::size_t BalanceTableCommonValues::UsableLevels(const KeyRow& row) const {
    // Keys may have cost curves of different lengths against the one shared value list: 6 costs
    // against 10 values make 6 usable levels.
    return std::min(row.Cost.size(), Values.size());
}

std::optional<std::vector<KeyRow>> BalanceTable::ReadCostColumns(const TSVTable& table, LevelRows& levels) {
    levels = FindLevelRows(table);
    Log(fmt::format("levelCount {}", levels.last - levels.first));
    if (levels.last == levels.first) return std::nullopt;

    const auto keys = ConsecutiveKeys(table);
    Log(fmt::format("keysCount {}", static_cast<long>(keys.size()) - 1));
    if (keys.size() < 2) return std::nullopt;

    std::vector<KeyRow> parsed;
    parsed.reserve(keys.size());
    // Values stays empty in these rows; the layouts using them take the value from elsewhere.
    for (auto& [column, key] : keys) parsed.push_back({key, ReadColumn(table, levels, column), {}});
    return parsed;
}

void BalanceTableCommonValues::OnData(const TSVTable& table) {
    LevelRows levels;
    auto parsed = ReadCostColumns(table, levels);
    if (!parsed) return;

    int valueColumn = -1;
    // The heading may stand in either of the first two lines; the first match wins, going line by
    // line from the left.
    for (std::size_t r = 0; r < 2 && r < table.size() && valueColumn < 0; ++r) {
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            if (Engine::Strings::EqualsIgnoreCase(table[r][c], "value") ||
                Engine::Strings::EqualsIgnoreCase(table[r][c], "values")) {
                valueColumn = static_cast<int>(c);
                break;
            }
        }
    }
    Log(fmt::format("valueColumnIndex {}", valueColumn));
    // Leaves before anything is assigned, so the old costs and the old shared values stay
    // together.
    if (valueColumn < 0) return;

    // Sized for every level row and filled with zeros, so a bad cell doesn't shorten the list.
    // With level rows 2 to 5 and a bad cell in row 4, the last two levels have value 0 and can
    // still be looked up for their cost.
    std::vector<double> values(levels.Count(), 0.0);
    for (int r = levels.first; r <= levels.last; ++r) {
        double v =
            TryGetDouble(Cell(table, static_cast<std::size_t>(r), static_cast<std::size_t>(valueColumn)));
        if (v < 0) {
            Log(fmt::format("wrong value at {},{}", r, valueColumn));
            break;
        }
        values[static_cast<std::size_t>(r - levels.first)] = v;
    }
    Values = std::move(values);
    SetRows(std::move(*parsed));
}

void BalanceTableOneValues::OnData(const TSVTable& table) {
    LevelRows levels;
    if (auto parsed = ReadCostColumns(table, levels)) SetRows(std::move(*parsed));
}

}  // namespace Data::BalanceTables
