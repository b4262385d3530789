/*
 * Declares the player-profile sections stored under the keys "main", "stats" and "market". Each
 * derives from StoredInfo and supplies the same hooks: SerializedData and ReadJson for the stored
 * form, SetValues to take over another section's contents, CheckFields, and Fresh for a new empty
 * object. Callers can therefore handle the sections through the base class alone. The data fields
 * are public, so code can also change them without going through a method.
 */
#pragma once
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/persistence/StoredInfo.h"

namespace Data {

// "main": who the player is.
class MainInfo : public StoredInfo {
public:
    MainInfo();
    std::string Name;
    int Rating = 0;
    int Level = 1;
    DateTime PremiumExpires;
    DateTime LastActivity;
    TimeSpan PlayedTime;

    std::string Key() const override { return "main"; }
    using StoredInfo::SetValues;
    // An override hides the base class's other overloads of the same name, so the using line
    // before it has to stay.
    void SetValues(const StoredInfo* storedInfo) override;
    std::string SerializedData() const override;
    void CheckFields() override;

    // "Player#" and a number from 2759 to 98461.
    static std::string GenerateName();

protected:
    // Gives a holder of a plain StoredInfo a default-constructed section of the same concrete
    // type.
    std::unique_ptr<StoredInfo> Fresh() const override { return std::make_unique<MainInfo>(); }
    void ReadJson(const nlohmann::json& j) override;
};

// The values run from 0 to 4 without a gap, one for each of the StatisticsInfo::Count slots; a new
// one needs a larger Count.
enum class ParamType {
    Session = 0,
    InAppsBought = 1,
    CustomersServiced = 2,
    RewardVideoWatched = 3,
    DriveInUsed = 4
};

// "stats": counters and per-department customer counts.
class StatisticsInfo : public StoredInfo {
public:
    static constexpr std::size_t Count = 5;
    std::vector<int> values = std::vector<int>(Count, 0);
    double PlayStarts = 0;
    // Department building name → customers served there, in order of the first count; absent until then.
    std::optional<std::vector<std::pair<std::string, int>>> customerServiced;

    int Get(ParamType type) const;
    void Add(ParamType type, int value);
    int GetServiced(const std::string& key) const;
    void AddServiced(const std::string& key, int value);

    std::string Key() const override { return "stats"; }
    using StoredInfo::SetValues;
    void SetValues(const StoredInfo* storedInfo) override;
    std::string SerializedData() const override;
    void CheckFields() override;

    std::string CustomerServicedData() const;
    void SetCustomerServicedData(const std::optional<std::string>& data);

protected:
    std::unique_ptr<StoredInfo> Fresh() const override { return std::make_unique<StatisticsInfo>(); }
    void ReadJson(const nlohmann::json& j) override;
};

struct KeyInfo {
    std::string Key;
    double LastUpdate = 0;
    int Count = 0;
};

// "market": named counters.
class KeysInfo : public StoredInfo {
public:
    // Unset and empty are distinct states here. The map iterates in key order, unlike
    // customerServiced, which keeps the order of insertion.
    std::optional<std::map<std::string, KeyInfo>> Items;

    bool KeyExist(const std::string& key) const;
    int KeyCount(const std::string& key) const;
    void AddKey(const std::string& key);
    // Seconds since the key's last addition; the largest double for an absent key.
    double KeyOld(const std::string& key) const;

    std::string Key() const override { return "market"; }
    using StoredInfo::SetValues;
    void SetValues(const StoredInfo* storedInfo) override;
    std::string SerializedData() const override;
    void CheckFields() override;

    std::optional<std::string> ItemsData() const;
    void SetItemsData(const std::optional<std::string>& data);

protected:
    std::unique_ptr<StoredInfo> Fresh() const override { return std::make_unique<KeysInfo>(); }
    void ReadJson(const nlohmann::json& j) override;
};

}  // namespace Data
