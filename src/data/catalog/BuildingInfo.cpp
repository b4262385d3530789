/*
 * Computes what a building earns, how often and at which visual stage from its upgrade levels, and
 * picks products from a set. Levels and Upgrades are parallel lists matched by position, so the
 * order of a building's upgrades must stay stable for stored levels to keep their meaning. Income
 * and interval share CalcUpgrades, which reads the balance tables.
 */
#include "data/catalog/BuildingInfo.h"

#include <fmt/format.h>

#include <algorithm>

#include "data/balance/BalanceTables.h"

namespace Data {

namespace {
std::size_t Count(const std::vector<int>& levels, const std::vector<UpgradesInfo>& upgrades) {
    // Stored levels and catalogue upgrades may differ in number; only positions present in both
    // count, which keeps the indexing in range.
    return std::min(levels.size(), upgrades.size());
}
}  // namespace

double BuildingInfo::CalcUpgrades(const std::vector<int>* levels, double baseValue,
                                  ValueTargetEnum target) const {
    if (!levels) return baseValue;
    // Indexed by ValueTypeEnum. Slot 0, the unknown type, may gather a sum but is never applied.
    double sums[3] = {0, 0, 0};
    bool used[3] = {false, false, false};
    const std::size_t n = Count(*levels, Upgrades);
    for (std::size_t i = 0; i < n; ++i) {
        const int level = (*levels)[i];
        const UpgradesInfo& u = Upgrades[i];
        // Level 0 means not bought, so the upgrade contributes nothing.
        if (level <= 0 || u.ValueTarget != target) continue;
        auto* table = BalanceTables::BalanceTables::Find(u.BalanceTable);
        if (!table) continue;  // an upgrade naming no table has no effect (a content test guards this)
        // A level past the table's last counts as the last; a key the table lacks answers 0 with its warning.
        const int lookup = std::max(1, std::min(level, table->MaxLevel(u.BalanceTableKey)));
        const double value = table->GetPair(u.BalanceTableKey, lookup).Value;
        const auto slot = static_cast<std::size_t>(u.ValueType);
        sums[slot] += value;
        used[slot] = true;
    }
    double result = baseValue;
    // Value sums replace the base and Coef sums then multiply the result. Base 10 with values 30
    // and 20 and coefficients 1.5 and 0.5 gives 50 * 2 = 100; with the coefficients alone it gives
    // 20. The used flags tell a sum of 0 from no upgrade at all, which must leave the base as it
    // is.
    if (used[static_cast<int>(ValueTypeEnum::Value)]) result = sums[static_cast<int>(ValueTypeEnum::Value)];
    if (used[static_cast<int>(ValueTypeEnum::Coef)]) result *= sums[static_cast<int>(ValueTypeEnum::Coef)];
    return result;
}

Price BuildingInfo::GetIncome(const std::vector<int>* levels) const {
    // The currency is always that of the base income; upgrades change only the amount.
    return Price(BaseIncome.Type, CalcUpgrades(levels, BaseIncome.Value, ValueTargetEnum::Income));
}

float BuildingInfo::GetInterval(const std::vector<int>* levels) const {
    return static_cast<float>(CalcUpgrades(levels, BaseIncomeInterval, ValueTargetEnum::Time));
}

bool BuildingInfo::GetAutoGenerate(const std::vector<int>* levels) const {
    if (BaseAutoGenerate) return true;
    if (!levels) return false;
    const std::size_t n = Count(*levels, Upgrades);
    for (std::size_t i = 0; i < n; ++i) {
        const int level = (*levels)[i];
        const int unlock = Upgrades[i].UnlockAutoGeneration;
        // One upgrade that has reached its unlock level is enough.
        if (level > 0 && unlock > 0 && level >= unlock) return true;
    }
    return false;
}

int BuildingInfo::GetStage(const std::vector<int>* levels) const {
    // Stage 0 is kept for absent levels; a building with levels starts at stage 1.
    if (!levels) return 0;
    int stage = 1;
    const std::size_t n = Count(*levels, Upgrades);
    for (std::size_t i = 0; i < n; ++i) {
        const int level = (*levels)[i];
        const int step = Upgrades[i].StageIterator;
        // Integer division counts full steps only: level 60 with a step of 25 adds 2. Testing step
        // > 0 also prevents a division by zero.
        if (level > 0 && step > 0) stage += level / step;
    }
    return stage;
}

const std::vector<ProductShort>& ProductsSet::Set() const {
    // Sorted once and then cached, so entries added to `set` after the first call are not picked
    // up.
    if (!sorted) {
        sortedSet = set;
        std::stable_sort(
            sortedSet.begin(), sortedSet.end(),
            [](const ProductShort& a, const ProductShort& b) { return a.RequiredLevel < b.RequiredLevel; });
        sorted = true;
    }
    return sortedSet;
}

Product ProductsSet::Make(std::size_t index) const {
    const auto& s = Set();
    Product p;
    // The index is the position after sorting, so inserting an entry at a lower level shifts the
    // translation keys of those behind it.
    p.Name = fmt::format("{}_{}", name, index);
    p.Description = p.Name + "_descr";
    if (index < s.size()) {
        p.RequiredLevel = s[index].RequiredLevel;
        p.Icon = s[index].Icon;
    }
    return p;
}

Product ProductsSet::Get(int level) const {
    const auto& s = Set();
    // With required levels 0, 5 and 10, level 7 stops at index 1 because 7 < 10, and level 20
    // falls through to the last entry. A level below the first requirement still gives entry 0.
    // Writing i + 1 < size avoids the wrap that size - 1 would have on an empty set.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (level < s[i + 1].RequiredLevel) return Make(i);
    return Make(s.empty() ? 0 : s.size() - 1);
}

Product ProductsSet::GetByIndex(int indexInSet) const {
    const auto& s = Set();
    // An empty set still yields a product, with the name of index 0, level 0 and no icon.
    if (indexInSet < 1 || s.empty()) return Make(0);
    if (static_cast<std::size_t>(indexInSet) >= s.size()) return Make(s.size() - 1);
    return Make(static_cast<std::size_t>(indexInSet));
}

std::shared_ptr<ProductsSet> ProductsSet::FromJson(const std::string& name, const nlohmann::json& asset) {
    auto result = std::make_shared<ProductsSet>(name);
    // A malformed asset gives an empty set, never null.
    if (!asset.is_object() || !asset.contains("set") || !asset["set"].is_array()) return result;
    for (const auto& entry : asset["set"]) {
        if (!entry.is_object()) continue;
        ProductShort p;
        // A missing field or one of the wrong kind keeps its default, and the entry is still
        // added.
        if (entry.contains("RequiredLevel") && entry["RequiredLevel"].is_number_integer())
            p.RequiredLevel = entry["RequiredLevel"].get<int>();
        if (entry.contains("Icon") && entry["Icon"].is_string()) p.Icon = entry["Icon"].get<std::string>();
        result->set.push_back(p);
    }
    return result;
}

}  // namespace Data
