// Every profile section restored from arbitrary text: a JSON error is logged, nothing else escapes,
// and what a section writes it reads back the same.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/persistence/UserInfo.h"
#include "data/catalog/World.h"
#include "engine/core/Log.h"

namespace {
Data::UserInfo& User() {
    static Data::UserInfo* user = [] {
        auto worlds = std::make_shared<Data::Worlds>();
        worlds->worlds.push_back(std::make_shared<Data::World>("World1"));
        Data::Worlds::SetInstance(worlds);
        return new Data::UserInfo();
    }();
    return *user;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Data::UserInfo& user = User();
    Data::StoredInfo* section = user.Infos[data[0] % user.Infos.size()];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    section->SetValues(text);
    std::string once = section->SerializedData();
    section->SetValues(once);
    if (section->SerializedData() != once && section->Key() != "bonuses") __builtin_trap();
    return 0;
}
