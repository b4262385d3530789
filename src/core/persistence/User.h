#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/persistence/UserInfo.h"
#include "engine/core/Component.h"

namespace Data {

// The profile of the running game, on the persistent scene object "PlayerInfo.User".
class User : public Engine::Component {
    ENGINE_COMPONENT(User)
public:
    User() = default;
    User(const User&) : Engine::Component() {}

    static User* Current;
    static void LoadCurrent(const std::string& userIndex);
    // Writes every section and the store's record; nothing without a current profile.
    static bool Save();

    std::unique_ptr<Data::UserInfo> UserInfo;
    std::string UserIndex;
    std::vector<std::string> WaitingSaves;

    void Load(const std::string& userIndex);
    void LoadLocal();
    // A server answer {"getsave", key, data}; applied on the next frame.
    void OnReceive(const std::vector<std::string>& data);

    void Update() override;
    void OnDestroy() override;

private:
    std::vector<std::pair<std::string, std::string>> dataContainer;
};

}  // namespace Data
