/*
 * Splits tab-separated text into rows of cells and hands them to the concrete table's OnData. Rows
 * may differ in length, since Split accepts them all. A missing column shows up when a parser asks
 * Cell for it; the TableParseError then travels up to RemoteData::ParseSafely.
 */
#include "data/remote/SimpleTSVRemoteData.h"

#include <fmt/format.h>

#include "engine/core/Strings.h"

namespace Data {

TSVTable SimpleTSVRemoteData::Split(const std::string& data) {
    TSVTable table;
    std::size_t start = 0;
    std::string line;
    while (true) {
        std::size_t end = data.find('\n', start);
        std::size_t stop = end == std::string::npos ? data.size() : end;
        std::size_t len = stop - start;
        while (len > 0 && data[start + len - 1] == '\r') --len;
        // One left-to-right pass: three spaces become two.
        line.clear();
        // Both blanks of a pair are skipped and the output is not scanned again, so five spaces
        // become three.
        for (std::size_t i = start; i < start + len; ++i) {
            if (data[i] == ' ' && i + 1 < start + len && data[i + 1] == ' ') {
                line += ' ';
                ++i;
            } else {
                line += data[i];
            }
        }
        TSVRow row;
        std::size_t cellStart = 0;
        while (true) {
            std::size_t tab = line.find('\t', cellStart);
            if (tab == std::string::npos) {
                // The rest after the last tab is a cell even when empty: "a" and a tab give two
                // cells, and an empty line gives one.
                row.emplace_back(line, cellStart);
                break;
            }
            row.emplace_back(line, cellStart, tab - cellStart);
            cellStart = tab + 1;
        }
        table.push_back(std::move(row));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return table;
}

void SimpleTSVRemoteData::OnData(const std::string& data) {
    OnData(Split(data));
}

const std::string& SimpleTSVRemoteData::Cell(const TSVTable& table, std::size_t row, std::size_t column) {
    if (row >= table.size() || column >= table[row].size())
        throw TableParseError{fmt::format("line {} has no column {}", row + 1, column + 1)};
    return table[row][column];
}

bool SimpleTSVRemoteData::IsBlank(std::string_view s) {
    return Engine::Strings::IsBlank(s);
}

void SimpleTSVRemoteData::ReadAsset(const nlohmann::json& asset) {
    if (auto it = asset.find("debugDataUrl"); it != asset.end() && it->is_string())
        debugDataUrl = it->get<std::string>();
}

}  // namespace Data
