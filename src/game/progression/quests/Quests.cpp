#include "game/progression/quests/Quests.h"

#include <algorithm>
#include <unordered_map>

#include "data/catalog/Buildings.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "data/remote/ShippedInstance.h"

namespace Data {

using Engine::Strings::IsBlank;
using Engine::Strings::ToLower;

namespace {

bool ReadId(const std::string& cell, int& out) {
    int v = RemoteData::TryGetInt(cell);
    // TryGetInt answers -1 for anything unreadable; IDs are never negative.
    if (v < 0) return false;
    out = v;
    return true;
}

std::shared_ptr<QuestInfo> MakeQuest(QuestType type) {
    switch (type) {
        case QuestType::Service:
            return std::make_shared<ServiceQuestInfo>();
        case QuestType::Upgrade:
            return std::make_shared<UpgradeQuestInfo>();
        case QuestType::Build:
            break;
    }
    return std::make_shared<QuestInfo>();
}
}  // namespace

const std::vector<std::shared_ptr<QuestInfo>>& QuestsInfos::Quests() {
    if (quests.empty()) Init();
    return quests;
}

void QuestsInfos::Init() {
    // The shipped rows were read when the asset loaded; read them again only on the way to ready, so
    // that quests handed out afterwards stay the same objects.
    const bool wasReady = IsReady();
    SimpleTSVRemoteData::Init();
    if (!wasReady && !data.empty()) {
        quests.clear();
        Read(data);
    }
}

void QuestsInfos::OnData(const TSVTable& table) {
    if (table.empty()) {
        LogWarning("QuestsInfos table is empty");
        return;
    }
    data = table;
    Read(table);
}

void QuestsInfos::Read(const TSVTable& table) {
    std::map<std::string, std::size_t> columns;
    for (std::size_t c = 0; c < table[0].size(); ++c) {
        if (IsBlank(table[0][c])) continue;
        std::string key = ToLower(table[0][c]);
        if (!columns.emplace(key, c).second) Log("QuestsInfos duplicate keys " + key);
    }
    if (!columns.count("id")) return;
    auto column = [&](const char* name) -> const std::size_t* {
        auto it = columns.find(name);
        return it == columns.end() ? nullptr : &it->second;
    };
    // Cells past the end of a short line read as blank: a quest line may leave its last cells out.
    auto cellAt = [&](const TSVRow& row, const std::size_t* c) -> std::string {
        return c && *c < row.size() ? row[*c] : std::string();
    };

    // Quests by ID into the list in table order; removed entries stay as holes until the end, so a table
    // of any length is read in one pass.
    std::vector<std::shared_ptr<QuestInfo>> listed = quests;
    std::unordered_map<int, std::size_t> index;
    for (std::size_t i = 0; i < listed.size(); ++i) index.emplace(listed[i]->ID, i);

    auto& catalogue = Buildings::Instance();
    for (std::size_t r = 1; r < table.size(); ++r) {
        const TSVRow& row = table[r];
        int id = 0;
        std::string idCell = cellAt(row, column("id"));
        if (IsBlank(idCell) || !ReadId(idCell, id)) continue;

        QuestType type = QuestType::Build;
        if (column("type")) {
            std::string t = ToLower(cellAt(row, column("type")));
            if (t == "upgrade")
                type = QuestType::Upgrade;
            else if (t == "service")
                type = QuestType::Service;
        }
        std::string building = cellAt(row, column("buildingname"));
        if (type != QuestType::Service && !catalogue.Get(building)) continue;
        int order = 0;
        if (column("order")) order = std::max(0, RemoteData::TryGetInt(cellAt(row, column("order"))));
        std::vector<std::string> cells;
        if (auto* c = column("data"))
            for (std::size_t k = *c; k < row.size(); ++k) cells.push_back(row[k]);
        Price reward;
        std::string currency = cellAt(row, column("rewardcurrency"));
        std::string amount = cellAt(row, column("rewardvalue"));
        if (column("rewardcurrency") && column("rewardvalue") && !IsBlank(currency) && !IsBlank(amount))
            // an unreadable or negative amount would take money from the player: no reward instead
            reward = Price(BuildingsInfos::ConvertToCurrency(currency), std::max(0.0, TryGetDouble(amount)));

        std::shared_ptr<QuestInfo> quest;
        auto found = index.find(id);
        if (found == index.end() || listed[found->second]->Type != type) {
            // a quest whose kind changed is removed and a new one of the right kind appended
            if (found != index.end()) listed[found->second] = nullptr;
            quest = MakeQuest(type);
            index[id] = listed.size();
            listed.push_back(quest);
        } else {
            quest = listed[found->second];
        }
        quest->ID = id;
        quest->Type = type;
        quest->BuildingName = building;
        quest->Order = order;
        quest->SetData(cells);
        quest->Reward = reward;
    }
    quests.clear();
    for (auto& q : listed)
        if (q) quests.push_back(std::move(q));
}

Quests& Quests::Instance() {
    return ShippedInstance<Quests>::Get([] {
        return std::make_shared<Quests>(LoadShippedTable<QuestsInfos>(AssetPath, "Data.Quests cannot be instanced."));
    });
}

void Quests::SetInstance(std::shared_ptr<Quests> catalogue) {
    ShippedInstance<Quests>::Set(std::move(catalogue));
}

void Quests::Init() {
    questsDictionary.clear();
    if (quests) {
        // The table starts (and becomes ready) here even though its shipped rows are already read.
        if (!quests->IsReady()) quests->Init();
        for (const auto& q : quests->Quests()) questsDictionary.emplace(q->ID, q);
    }
    initialized = true;
}

bool Quests::IsReady() const {
    return quests && quests->QuestCount() > 0 && quests->IsReady();
}

std::shared_ptr<QuestInfo> Quests::Get(int id) {
    if (!initialized) Init();
    auto it = questsDictionary.find(id);
    return it == questsDictionary.end() ? nullptr : it->second;
}

const std::vector<std::shared_ptr<QuestInfo>>& Quests::AllQuests() {
    static const std::vector<std::shared_ptr<QuestInfo>> none;
    return quests ? quests->Quests() : none;
}

}  // namespace Data
