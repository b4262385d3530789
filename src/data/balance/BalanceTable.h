#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/remote/SimpleTSVRemoteData.h"

namespace Data::BalanceTables {

// The answer of a lookup: the price of buying a level and the value the level gives.
struct Pair {
    double Price = 0;
    double Value = 0;
};

struct KeyRow {
    std::string Key;
    std::vector<double> Cost;
    std::vector<double> Values;  // empty in the layouts without values per key
};

// Level curves by key; levels count from 1. The asset's "type" names the layout:
// "BalanceTableBase", "BalanceTableCommonValues" or "BalanceTableOneValues".
class BalanceTable : public SimpleTSVRemoteData {
public:
    virtual Pair GetPair(const std::string& key, int level);
    virtual int MaxLevel(const std::string& key);
    double GetPrice(const std::string& key, int level) { return GetPair(key, level).Price; }
    double GetValue(const std::string& key, int level) { return GetPair(key, level).Value; }

    const std::vector<KeyRow>& Rows() const { return rows; }
    // Replaces the rows (the index follows at the next lookup).
    void SetRows(std::vector<KeyRow> newRows);
    const KeyRow* FindRow(const std::string& key);

    // A new table of the layout an asset's "type" names, or null for any other type.
    static std::unique_ptr<BalanceTable> Create(const std::string& type);

protected:
    // Entries of `row` usable for a level lookup.
    virtual std::size_t UsableLevels(const KeyRow& row) const = 0;
    virtual double ValueAt(const KeyRow& row, std::size_t index) const = 0;

    // The first unbroken run of rows whose first cell is an integer >= 0: [first, last], or none.
    struct LevelRows {
        int first = -1;
        int last = -1;
        std::size_t Count() const { return first < 0 ? 0 : static_cast<std::size_t>(last - first + 1); }
    };
    LevelRows FindLevelRows(const TSVTable& table) const;
    // Costs (or values) of one column over the level rows, cut at the first negative or unreadable cell.
    static std::vector<double> ReadColumn(const TSVTable& table, const LevelRows& levels, std::size_t column);
    // One cost column a key, read over `levels` (found and logged here), for the layouts whose keys stand
    // side by side in the first line; none when the table has no level rows or fewer than two keys.
    std::optional<std::vector<KeyRow>> ReadCostColumns(const TSVTable& table, LevelRows& levels);

    std::vector<KeyRow> rows;
    std::unordered_map<std::string, std::size_t> rowsDictionary;
    bool initialized = false;

private:
    void BuildIndex();
};

// Two columns per key: cost and value.
class BalanceTableBase : public BalanceTable {
public:
    void OnData(const TSVTable& table) override;
    using SimpleTSVRemoteData::OnData;

protected:
    std::size_t UsableLevels(const KeyRow& row) const override;
    double ValueAt(const KeyRow& row, std::size_t index) const override { return row.Values[index]; }
};

// One cost column per key and one value column shared by every key.
class BalanceTableCommonValues : public BalanceTable {
public:
    std::vector<double> Values;

    void OnData(const TSVTable& table) override;
    using SimpleTSVRemoteData::OnData;

protected:
    std::size_t UsableLevels(const KeyRow& row) const override;
    double ValueAt(const KeyRow& row, std::size_t index) const override { return Values[index]; }
};

// One cost column per key, no values (value 0).
class BalanceTableOneValues : public BalanceTable {
public:
    void OnData(const TSVTable& table) override;
    using SimpleTSVRemoteData::OnData;

protected:
    std::size_t UsableLevels(const KeyRow& row) const override { return row.Cost.size(); }
    double ValueAt(const KeyRow&, std::size_t) const override { return 0; }
};

}  // namespace Data::BalanceTables
