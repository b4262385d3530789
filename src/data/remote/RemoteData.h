#pragma once
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace Data {

enum class FetchBehaviour { Manual = 0, AutoIfDevelopmentBuild = 1, Auto = 2 };

// Thrown by a table parser that cannot read a text; the table keeps its previous rows.
struct TableParseError {
    std::string message;
};

// Base of every table asset: it carries its shipped rows and may replace them with a download at start-up.
//
// A table asset is a JSON data asset (content/<path>.json) with these fields, all optional:
//   "type":           the concrete class ("BalanceTableBase", "LocalizationTable", ...), used by registries
//   "dataUrl":        address of the table's text (empty in the shipped build)
//   "debugDataUrl":   a second address kept for the data author (not used for downloads)
//   "timeout":        seconds, default 5
//   "fetchBehaviour": "Manual" | "AutoIfDevelopmentBuild" | "Auto", or 0 | 1 | 2
//   "rows":           the shipped tab-separated text, as one string or as an array of lines
//   "rowsFile":       instead of "rows": a text file below content/ ("tables/buildings.tsv")
// Settings (content/settings.json, user file or environment) win over the asset:
//   "tables.<name>.url"     the address; naming one switches the table to Auto unless ".fetch" says otherwise
//   "tables.<name>.fetch"   the fetch behaviour by name or number
//   "tables.<name>.timeout" seconds
// e.g. CARTS_TABLES_GENERAL_URL=http://... for the table "general".
class RemoteData {
public:
    virtual ~RemoteData();
    RemoteData(const RemoteData&) = delete;
    RemoteData& operator=(const RemoteData&) = delete;

    // The asset's name (its file name without extension); catalogues find tables by it.
    std::string name;
    std::string dataUrl;
    int timeout = 5;
    FetchBehaviour fetchBehaviour = FetchBehaviour::Manual;
    // Raised once when the table becomes ready; true when new data was received.
    Engine::Event<bool> OnDataReady;

    virtual std::string DataURL() const { return dataUrl; }
    bool IsReady() const { return isReady; }

    // Makes the table ready: downloads when fetchBehaviour is Auto, otherwise ready at once.
    virtual void Init();
    // Starts a download now, whatever fetchBehaviour says.
    void FetchData();
    void MarkReady(bool withFetching);
    // Parses a text (shipped or downloaded). May throw TableParseError; callers keep the old rows then.
    virtual void OnData(const std::string& data) = 0;
    // The asset was loaded or re-enabled: not ready until Init.
    virtual void OnEnable();

    static int TryGetInt(std::string_view s);
    static double TryGetDouble(std::string_view s);

    // "{name}: {message}" to the log.
    void Log(std::string_view message) const;
    void LogWarning(std::string_view message) const;

    // Fills the asset from its JSON (see above), applies the settings and parses the shipped rows.
    // False (with a logged error) when the shipped rows could not be read; the asset is usable anyway.
    bool Load(const std::string& assetName, const nlohmann::json& asset);
    // Loads content/<path>.json into this asset; the asset name is the file name.
    bool LoadFromResources(const std::string& path);
    // The shipped text the asset was loaded with.
    const std::string& ShippedText() const { return shippedText; }

    // Downloads above this size are refused (the shipped rows stay).
    static constexpr std::size_t MaxDataSize = 32u << 20;

protected:
    RemoteData();
    // Concrete assets read their own extra fields here (called before the shipped rows are parsed).
    virtual void ReadAsset(const nlohmann::json& asset) {}
    // Runs OnData, catching parse errors: false (warning logged) when the text was refused.
    bool ParseSafely(const std::string& data);

private:
    Engine::Routine DownloadRoutine();

    bool isReady = false;
    std::string shippedText;
    // Lets a running download notice that its asset is gone.
    std::shared_ptr<bool> alive;
};

// Parses the fetch behaviour from a name ("Auto", any case) or a number; false when it is neither.
bool ParseFetchBehaviour(const nlohmann::json& value, FetchBehaviour& out);

}  // namespace Data
