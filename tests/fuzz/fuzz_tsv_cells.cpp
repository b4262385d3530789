// The tab-separated splitter and the cell readers on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/remote/SimpleTSVRemoteData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Data::TSVTable rows = Data::SimpleTSVRemoteData::Split(text);
    std::size_t cells = 0;
    for (const auto& row : rows) {
        if (row.empty()) __builtin_trap();  // every line has at least one cell
        for (const auto& cell : row) {
            ++cells;
            const int i = Data::RemoteData::TryGetInt(cell);
            const double d = Data::RemoteData::TryGetDouble(cell);
            if (d != d) __builtin_trap();  // never NaN
            (void)i;
        }
    }
    (void)cells;
    return 0;
}
