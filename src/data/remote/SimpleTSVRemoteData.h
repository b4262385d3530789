#pragma once
#include <string>
#include <vector>

#include "data/remote/RemoteData.h"

namespace Data {

// A table row: its cells in column order.
using TSVRow = std::vector<std::string>;
using TSVTable = std::vector<TSVRow>;

// A remote table of tab-separated text. Concrete tables implement OnData(const TSVTable&).
class SimpleTSVRemoteData : public RemoteData {
public:
    std::string debugDataUrl;

    // Splits the text into rows and cells and hands them to the table's parser.
    void OnData(const std::string& data) override;
    // table[r][c] is the cell in line r and column c. May throw TableParseError.
    virtual void OnData(const TSVTable& table) = 0;

    // Lines at line feeds (an empty last line stays as a row with one empty cell), trailing carriage
    // returns removed, double spaces halved in one pass, cells at tabs.
    static TSVTable Split(const std::string& data);

    // The cell at (row, column), or TableParseError when the line is shorter.
    static const std::string& Cell(const TSVTable& table, std::size_t row, std::size_t column);
    // Blank: empty or white space only.
    static bool IsBlank(std::string_view s);

protected:
    void ReadAsset(const nlohmann::json& asset) override;
};

}  // namespace Data
