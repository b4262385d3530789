#pragma once
#include <functional>

#include "core/persistence/User.h"
#include "core/persistence/WalletInfo.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Game {

// A listener on the current profile's wallet that is removed safely even after the profile went away.
class WalletLink {
public:
    WalletLink() = default;
    WalletLink(const WalletLink&) {}
    WalletLink& operator=(const WalletLink&) { return *this; }
    ~WalletLink() { Reset(); }

    static Data::WalletInfo* Current() {
        Data::User* user = Data::User::Current;
        return user && user->UserInfo ? user->UserInfo->Wallet.get() : nullptr;
    }
    // Listens to the current wallet (once; a second call moves the listener to the current wallet).
    void Subscribe(std::function<void(const Data::WalletInfo&)> onChanged) {
        Reset();
        Data::WalletInfo* w = Current();
        if (!w) return;
        user = Data::User::Current;
        wallet = w;
        id = w->OnChanged.Add([onChanged = std::move(onChanged)](Data::StoredInfo& info) {
            if (auto* wi = dynamic_cast<Data::WalletInfo*>(&info)) onChanged(*wi);
        });
    }
    void Reset() {
        if (id && user && user->UserInfo && user->UserInfo->Wallet.get() == wallet)
            wallet->OnChanged.Remove(id);
        id = 0;
        wallet = nullptr;
        user.reset();
    }

private:
    Engine::Ref<Data::User> user;
    Data::WalletInfo* wallet = nullptr;
    Engine::ListenerId id = 0;
};

}  // namespace Game
