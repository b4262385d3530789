/*
 * Holds the one current profile and feeds it from two sources: the local store at load, and server
 * answers while running. OnReceive only queues an answer; Update later hands its text to the
 * section with that key.
 */
#include "core/persistence/User.h"

#include <algorithm>

#include "core/persistence/SavePrefs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Data {

User* User::Current = nullptr;

void User::LoadCurrent(const std::string& userIndex) {
    // Later calls return here, so their userIndex has no effect while a profile is current.
    if (Current) return;
    auto* go = Engine::GameObject::Create("PlayerInfo.User");
    Engine::GameObject::DontDestroyOnLoad(go);
    auto* user = go->AddComponent<User>();
    user->Load(userIndex);
    Current = user;
}

bool User::Save() {
    if (!Current || !Current->UserInfo) return false;
    return Current->UserInfo->SaveLocal();
}

void User::Load(const std::string& userIndex) {
    UserIndex = userIndex;
    UserInfo = std::make_unique<Data::UserInfo>();
    UserInfo->CheckFields();
    LoadLocal();
    WaitingSaves.clear();
}

void User::LoadLocal() {
    // The store has to be loaded before the sections look up their entries in it.
    SavePrefs::Init();
    UserInfo->LoadLocal();
}

void User::OnReceive(const std::vector<std::string>& data) {
    if (data.size() < 2 || data[0] != "getsave") return;
    if (data[1].empty() || data[1] == "error") {
        Engine::Debug::Log("User: server answer error");
        return;
    }
    dataContainer.emplace_back(data[1], data.size() > 2 ? data[2] : std::string());
    std::erase(WaitingSaves, data[1]);
}

void User::Update() {
    if (dataContainer.empty() || !UserInfo) return;
    // The queue is emptied before the loop, so an answer arriving from a change handler waits for
    // the next Update instead of altering the list being walked.
    auto queued = std::move(dataContainer);
    dataContainer.clear();
    for (const auto& [key, text] : queued)
        if (StoredInfo* s = UserInfo->Find(key)) s->SetValues(text);
}

void User::OnDestroy() {
    if (Current == this) Current = nullptr;
}

}  // namespace Data
