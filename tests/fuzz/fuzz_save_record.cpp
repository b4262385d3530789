// The saved record end to end, as a start reads it: hex text, record, decryption, then every section.
// Input with the first byte even is the record's hex text itself. Odd, the rest is one section's text
// (the first byte picks which), encrypted with the real cipher into a record that is then read back
// through the same chain, so the sections behind the cipher are reached too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/persistence/Crypto.h"
#include "core/persistence/Nrbf.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/UserInfo.h"
#include "data/catalog/World.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace {
const char* const Sections[] = {"main", "stats", "wallet", "market", "worlds", "bonuses", "quests"};

void Read(const std::string& hex) {
    Data::Nrbf::Entries entries;
    try {
        entries = Data::Nrbf::ReadDictionary(Data::Crypto::ConvertFromHex(hex));
    } catch (const Data::CryptoError&) {
        return;
    } catch (const Data::Nrbf::Error&) {
        return;
    }
    Data::SavePrefs::ReplaceAll(std::move(entries));
    Data::UserInfo user;
    user.LoadLocal();
    for (Data::StoredInfo* s : user.Infos) s->SerializedData();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetStderrEnabled(false);
    const auto dir = std::filesystem::temp_directory_path() / ("carts-fuzz-record-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    auto worlds = std::make_shared<Data::Worlds>();
    worlds->worlds.push_back(std::make_shared<Data::World>("World1"));
    Data::Worlds::SetInstance(worlds);
    Data::SavePrefs::Init();
    // Damaged entries are not copied aside on every run.
    Data::SavePrefs::SetReadOnly(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0) {
        Read(rest);
        return 0;
    }
    Data::SavePrefs::ReplaceAll({});
    Data::SavePrefs::SetString(std::string("usersave_") + Sections[(data[0] >> 1) % 7], rest, true);
    Read(Data::Crypto::ConvertToHex(Data::Nrbf::WriteDictionary(Data::SavePrefs::Entries())));
    return 0;
}
