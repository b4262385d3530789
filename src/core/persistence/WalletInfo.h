/*
 * Declares the wallet section, with balances read and changed by currency type or by Price. Check
 * only compares and takes nothing, so a purchase needs a Check followed by an Add of the negative
 * amount.
 */
#pragma once
#include <map>
#include <optional>
#include <vector>

#include "data/catalog/Price.h"
#include "core/persistence/StoredInfo.h"

namespace Data {

// "wallet": one balance per currency.
class WalletInfo : public StoredInfo {
public:
    // Slots run from 0 to the value of Hard, so a MoneyType above Hard has no balance until this
    // is extended.
    static constexpr std::size_t Count = static_cast<std::size_t>(MoneyType::Hard) + 1;

    WalletInfo();
    std::vector<double> values;
    // Starting balances, also used to fill slots that a shorter stored list lacks.
    std::map<MoneyType, double> defaultValues;

    double Get(MoneyType type) const;
    void Set(MoneyType type, double value);
    // A negative value subtracts; there is no lower bound.
    void Add(MoneyType type, double value);
    void Add(const Price& price) { Add(price.Type, price.Value); }
    // An exact match is enough: a balance of 5 covers a value of 5.
    bool Check(MoneyType type, double value) const { return Get(type) >= value; }
    bool Check(const Price& price) const { return price.Value <= Get(price.Type); }
    // An absent price is never affordable.
    bool Check(const std::optional<Price>& price) const { return price && Check(*price); }

    std::string Key() const override { return "wallet"; }
    using StoredInfo::SetValues;
    void SetValues(const StoredInfo* storedInfo) override;
    std::string SerializedData() const override;
    void CheckFields() override;

protected:
    std::unique_ptr<StoredInfo> Fresh() const override { return std::make_unique<WalletInfo>(); }
    void ReadJson(const nlohmann::json& j) override;

private:
    std::size_t Index(MoneyType type) const;
};

}  // namespace Data
