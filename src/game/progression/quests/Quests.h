#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/remote/SimpleTSVRemoteData.h"
#include "game/progression/quests/QuestInfo.h"

namespace Data {

// The quest table. Its shipped rows travel with the game ("data"), so quests work without a fetch.
// Asset: content/Data/Quests/QuestsInfos.json, a table asset (see RemoteData).
class QuestsInfos : public SimpleTSVRemoteData {
public:
    using SimpleTSVRemoteData::OnData;

    // The rows of the last table received.
    TSVTable data;

    // The quests in table order; reading an empty list runs Init first.
    const std::vector<std::shared_ptr<QuestInfo>>& Quests();
    std::size_t QuestCount() const { return quests.size(); }

    void Init() override;
    void OnData(const TSVTable& table) override;

private:
    void Read(const TSVTable& table);
    std::vector<std::shared_ptr<QuestInfo>> quests;
};

// The quest catalogue: quests by ID.
class Quests {
public:
    static constexpr const char* AssetPath = "Data/Quests/QuestsInfos";

    Quests() = default;
    explicit Quests(std::shared_ptr<QuestsInfos> table) : quests(std::move(table)) {}
    static Quests& Instance();
    static void SetInstance(std::shared_ptr<Quests> catalogue);

    void Init();
    bool IsReady() const;
    // The quest with this ID, or nullptr. Runs Init first if needed.
    std::shared_ptr<QuestInfo> Get(int id);
    std::shared_ptr<QuestInfo> operator[](int id) { return Get(id); }
    const std::vector<std::shared_ptr<QuestInfo>>& AllQuests();

    std::shared_ptr<QuestsInfos> quests;

private:
    std::map<int, std::shared_ptr<QuestInfo>> questsDictionary;
    bool initialized = false;
};

}  // namespace Data
