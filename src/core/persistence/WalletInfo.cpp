/*
 * Keeps the balances as a plain list indexed by the numeric value of MoneyType. Index guards each
 * access by type, and CheckFields brings a restored list back to Count slots. Changes through Set,
 * Add and SetValues end by raising OnChanged.
 */
#include "core/persistence/WalletInfo.h"

#include <cmath>
#include <limits>

#include "engine/core/JsonNumber.h"

namespace Data {

WalletInfo::WalletInfo() {
    defaultValues = {{MoneyType::Coins, 1.0}, {MoneyType::Hearts, 0.0}, {MoneyType::Hard, 0.0}};
    values.assign(Count, 0.0);
    for (std::size_t i = 0; i < Count; ++i)
        if (auto it = defaultValues.find(static_cast<MoneyType>(i)); it != defaultValues.end())
            values[i] = it->second;
}

// A type without a slot gives values.size(), which callers treat as "none": Get then returns 0,
// and Set and Add leave the balances alone but still raise OnChanged.
std::size_t WalletInfo::Index(MoneyType type) const {
    auto i = static_cast<std::size_t>(type);
    return i < values.size() ? i : values.size();
}

double WalletInfo::Get(MoneyType type) const {
    std::size_t i = Index(type);
    return i < values.size() ? values[i] : 0.0;
}

void WalletInfo::Set(MoneyType type, double value) {
    if (std::size_t i = Index(type); i < values.size()) values[i] = value;
    RaiseChanged();
}

void WalletInfo::Add(MoneyType type, double value) {
    if (std::size_t i = Index(type); i < values.size()) values[i] += value;
    RaiseChanged();
}

void WalletInfo::SetValues(const StoredInfo* storedInfo) {
    auto* o = dynamic_cast<const WalletInfo*>(storedInfo);
    if (!o) return;
    values = o->values;
    // The copied list may have another length, so it is repaired before listeners see it.
    CheckFields();
    RaiseChanged();
}

std::string WalletInfo::SerializedData() const {
    OrderedJson j;
    OrderedJson list = OrderedJson::array();
    // A balance that is not a number would be written as null; keep the text readable as a number.
    for (double v : values)
        list.push_back(std::isnan(v)   ? 0.0
                       : std::isinf(v) ? (v > 0 ? 1.0 : -1.0) * std::numeric_limits<double>::max()
                                       : v);
    j["values"] = std::move(list);
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void WalletInfo::ReadJson(const nlohmann::json& j) {
    if (auto v = JsonForms::Member(j, "values")) values = Engine::Json::Numbers<double>(*v, "values");
}

void WalletInfo::CheckFields() {
    // A stored [50] keeps 50 in slot 0, and the later slots get their default or 0. A list longer
    // than Count loses its tail; one of the right length is left untouched.
    if (values.size() == Count) return;
    std::vector<double> repaired(Count, 0.0);
    for (std::size_t i = 0; i < Count; ++i) {
        if (i < values.size())
            repaired[i] = values[i];
        else if (auto it = defaultValues.find(static_cast<MoneyType>(i)); it != defaultValues.end())
            repaired[i] = it->second;
    }
    values = std::move(repaired);
}

}  // namespace Data
