// Settings from outside: the user's settings file and CARTS_* values in the environment. The input is the
// file's text, then after a NUL byte one value per line for the variables below. Every reader of a
// setting must take whatever it finds: the time service, the save key, number formats, table downloads.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/boot/SyncTime.h"
#include "core/persistence/Crypto.h"
#include "data/format/Extensions.h"
#include "data/format/NumberFormat.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace {
const char* const Variables[] = {"CARTS_TIME_URL", "CARTS_TIME_TIMEOUT", "CARTS_SAVE_B_KEY",
                                 "CARTS_FORMAT_DECIMALSEPARATOR", "CARTS_FORMAT_GROUPSEPARATOR",
                                 "CARTS_ADS_SIMULATE"};
const char* const Keys[] = {"time.url", "time.timeout", "save.b_key", "save.security_key",
                            "format.decimalSeparator", "format.groupSeparator", "ads.simulate",
                            "tables.balance.url", "tables.balance.timeout", "tables.balance.fetch"};
std::filesystem::path File() {
    return std::filesystem::temp_directory_path() / ("carts-fuzz-settings-" + std::to_string(::getpid()) + ".json");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetStderrEnabled(false);
    ::setenv("CARTS_SETTINGS_FILE", File().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << input.substr(0, nul);
    std::string_view values = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    for (const char* name : Variables) {
        const std::size_t end = values.find('\n');
        if (values.empty()) {
            ::unsetenv(name);
        } else {
            // setenv stops at a NUL: what the shell could hand us.
            ::setenv(name, std::string(values.substr(0, end)).c_str(), 1);
        }
        values = end == std::string_view::npos ? std::string_view() : values.substr(end + 1);
    }
    Engine::Settings::Reload();
    for (const char* key : Keys) {
        Engine::Settings::GetString(key);
        const double n = Engine::Settings::GetNumber(key, 1.0);
        (void)n;
        Engine::Settings::GetBool(key, false);
    }
    try {
        const std::string key = Data::Crypto::B_KEY();
        if (key.size() != 64) __builtin_trap();
    } catch (const Data::CryptoError&) {
    }
    Default::NumberCulture::ResetCurrent();
    Default::Extensions::ToPostfixNotation(1234567.891);
    try {
        Default::ToString(-9876543.21, "N2", Default::NumberCulture::Current());
    } catch (const Default::FormatError&) {
    }
    return 0;
}
