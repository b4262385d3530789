/*
 * Fills a table asset from its JSON and the settings, decides how it becomes ready, and reads
 * numbers out of table cells. Load takes the asset's fields first, then the settings, then parses
 * the shipped text, and ends with the table not ready. Init then either starts DownloadRoutine on
 * the RoutineRunner or marks the table ready at once. Shipped and downloaded texts both pass
 * through ParseSafely, which turns a refused text into a warning and a false. MarkReady raises
 * OnDataReady once and stays silent until OnEnable clears the flag.
 */
#include "data/remote/RemoteData.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>

#include "data/remote/RoutineRunner.h"
#include "data/remote/WWWLoader.h"
#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Strings.h"
#include "engine/resources/Resources.h"
#include "engine/web/WebRequest.h"

namespace Data {

namespace {

// A fixed ASCII set, so the result does not depend on the C locale and negative char values need
// no cast.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the caller's text, which must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Strips what the "any" number style of the invariant culture allows around a number: parentheses
// (meaning negative), a leading or trailing sign, the currency sign (¤).
bool StripNumberDecorations(std::string_view& s, bool& negative) {
    negative = false;
    s = Trim(s);
    // "(5)" leaves "5" with negative set. A minus inside flips it back, so "(-5)" reads as 5.
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = Trim(s.substr(1, s.size() - 2));
    }
    static constexpr std::string_view currency = "\xC2\xA4";  // ¤, the invariant currency symbol
    auto stripCurrency = [&] {
        if (s.starts_with(currency)) s = Trim(s.substr(currency.size()));
        if (s.ends_with(currency)) s = Trim(s.substr(0, s.size() - currency.size()));
    };
    stripCurrency();
    bool sign = false;
    // One sign is taken, in front or behind: "5-" is -5, while "--5" leaves "-5", which
    // ParseDecimal refuses.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        sign = true;
        if (s.front() == '-') negative = !negative;
        s = Trim(s.substr(1));
    } else if (!s.empty() && (s.back() == '-' || s.back() == '+')) {
        sign = true;
        if (s.back() == '-') negative = !negative;
        s = Trim(s.substr(0, s.size() - 1));
    }
    // The currency sign may stand on either side of the sign: "¤-5" was handled above, "-¤5" needs
    // this second pass.
    if (sign) stripCurrency();
    return !s.empty();
}

// Digits with optional thousands separators, a decimal point and an exponent; nothing else.
bool ParseDecimal(std::string_view s, bool allowGroups, double& out) {
    // A copy without the group commas, so that the conversion sees one plain number: "1,234.5"
    // becomes "1234.5".
    std::string clean;
    clean.reserve(s.size());
    bool seenDigit = false, seenPoint = false, seenExp = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            clean += c;
        } else if (c == ',' && allowGroups && !seenPoint && !seenExp && seenDigit) {
            // Group sizes are not checked, so "1,2,3" reads as 123. A comma before the first
            // digit, after the point or in the exponent falls through to the refusal.
            continue;
        } else if (c == '.' && !seenPoint && !seenExp) {
            seenPoint = true;
            clean += c;
        } else if ((c == 'e' || c == 'E') && seenDigit && !seenExp) {
            seenExp = true;
            clean += 'e';
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) clean += s[++i];
            // Refuses an exponent without digits, such as "1e" or "1e+".
            if (i + 1 >= s.size()) return false;
        } else {
            return false;
        }
    }
    if (!seenDigit) return false;
    auto res = Engine::FloatFromChars(clean.data(), clean.data() + clean.size(), out);
    if (res.ec == std::errc::result_out_of_range) return false;
    return res.ec == std::errc() && res.ptr == clean.data() + clean.size();
}

}  // namespace

bool ParseFetchBehaviour(const nlohmann::json& value, FetchBehaviour& out) {
    if (value.is_number_integer()) {
        auto v = value.get<long long>();
        // Checked before the cast, so out receives a declared value or stays untouched.
        if (v < 0 || v > 2) return false;
        out = static_cast<FetchBehaviour>(v);
        return true;
    }
    if (!value.is_string()) return false;
    std::string s = value.get<std::string>();
    std::string_view t = Trim(s);
    if (Engine::Strings::EqualsIgnoreCase(t, "Manual") || t == "0")
        out = FetchBehaviour::Manual;
    else if (Engine::Strings::EqualsIgnoreCase(t, "AutoIfDevelopmentBuild") || t == "1")
        out = FetchBehaviour::AutoIfDevelopmentBuild;
    else if (Engine::Strings::EqualsIgnoreCase(t, "Auto") || t == "2")
        out = FetchBehaviour::Auto;
    else
        return false;
    return true;
}

RemoteData::RemoteData() : alive(std::make_shared<bool>(true)) {}

// A running download holds a weak_ptr to this flag. Once it is false or gone, the routine aborts
// at its next step without touching the table.
RemoteData::~RemoteData() {
    *alive = false;
}

void RemoteData::OnEnable() {
    isReady = false;
}

void RemoteData::Init() {
    if (isReady) return;
    // AutoIfDevelopmentBuild takes the same branch as Manual. With Auto the table stays unready
    // until the routine calls MarkReady, on success or failure.
    if (fetchBehaviour == FetchBehaviour::Auto) {
        Log("Auto-fetching");
        RoutineRunner::Run(DownloadRoutine());
    } else {
        Log("No auto-fetching");
        MarkReady(true);
    }
}

// On a table that is already ready the rows are replaced, but OnDataReady is not raised again,
// because MarkReady returns early.
void RemoteData::FetchData() {
    RoutineRunner::Run(DownloadRoutine());
}

void RemoteData::MarkReady(bool withFetching) {
    if (isReady) return;
    // Set before the event, so handlers see IsReady() as true and a nested MarkReady does nothing.
    isReady = true;
    OnDataReady.Invoke(withFetching);
}

// TableParseError does not derive from std::exception and needs its own handler. The old rows
// survive only if OnData leaves them alone until the whole text has been read.
bool RemoteData::ParseSafely(const std::string& data) {
    try {
        OnData(data);
        return true;
    } catch (const TableParseError& e) {
        LogWarning("Data parse error: " + e.message + "; the previous rows stay");
    } catch (const std::exception& e) {
        LogWarning(std::string("Data parse error: ") + e.what() + "; the previous rows stay");
    }
    return false;
}

// -1 means unreadable but is also a possible value, so callers cannot tell the two apart. "1,234"
// gives 1234 and "(7)" gives -7.
int RemoteData::TryGetInt(std::string_view s) {
    bool negative = false;
    if (!StripNumberDecorations(s, negative)) return -1;
    double v = 0;
    if (!ParseDecimal(s, true, v)) return -1;
    if (negative) v = -v;
    // An integer style still refuses a fraction (7.5), but takes 7.0 and 7e2.
    if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) return -1;
    return static_cast<int>(v);
}

// A comma is a decimal point here, unlike in TryGetInt: "2,5" gives 2.5 here and 25 there.
// "1,234.5" ends up with two points and gives -1.
double RemoteData::TryGetDouble(std::string_view s) {
    std::string text(s);
    std::replace(text.begin(), text.end(), ',', '.');
    std::string_view t = text;
    bool negative = false;
    if (!StripNumberDecorations(t, negative)) return -1;
    double v = 0;
    if (!ParseDecimal(t, false, v)) return -1;
    if (!std::isfinite(v)) return -1;
    return negative ? -v : v;
}

void RemoteData::Log(std::string_view message) const {
    Engine::Debug::Log(fmt::format("{}: {}", name, message));
}

void RemoteData::LogWarning(std::string_view message) const {
    Engine::Debug::LogWarning(fmt::format("{}: {}", name, message));
}

bool RemoteData::Load(const std::string& assetName, const nlohmann::json& asset) {
    name = assetName;
    bool ok = true;
    std::string text;
    if (asset.is_object()) {
        if (auto it = asset.find("dataUrl"); it != asset.end() && it->is_string())
            dataUrl = it->get<std::string>();
        if (auto it = asset.find("timeout"); it != asset.end() && it->is_number()) {
            double t = it->get<double>();
            // Fractions are cut (2.9 becomes 2) and out-of-range values keep the earlier timeout.
            // 0 is accepted; the download then uses 5 seconds.
            timeout = t >= 0 && t < 86400 ? static_cast<int>(t) : timeout;
        }
        if (auto it = asset.find("fetchBehaviour");
            it != asset.end() && !ParseFetchBehaviour(*it, fetchBehaviour)) {
            Engine::Debug::LogError(fmt::format("{}: unknown fetchBehaviour, Manual is used", name));
            fetchBehaviour = FetchBehaviour::Manual;
        }
        ReadAsset(asset);
        // "rows" wins over "rowsFile" whenever it is present, even with a type that yields no
        // text.
        if (auto it = asset.find("rows"); it != asset.end()) {
            if (it->is_string()) {
                text = it->get<std::string>();
            } else if (it->is_array()) {
                for (std::size_t i = 0; i < it->size(); ++i) {
                    // An entry that is not a string still takes up a line, so later rows keep
                    // their numbers: ["a", 5, "b"] gives "a", an empty line and "b".
                    if (i) text += '\n';
                    if ((*it)[i].is_string()) text += (*it)[i].get<std::string>();
                }
            }
        } else if (auto f = asset.find("rowsFile"); f != asset.end() && f->is_string()) {
            if (auto loaded = Engine::Resources::LoadText(f->get<std::string>())) {
                text = std::move(*loaded);
            } else {
                Engine::Debug::LogError(
                    fmt::format("{}: shipped rows {} not found", name, f->get<std::string>()));
                ok = false;
            }
        }
    } else {
        Engine::Debug::LogError(fmt::format("{}: a table asset must be a JSON object", name));
        ok = false;
    }

    const std::string prefix = "tables." + name + ".";
    bool fetchSet = false;
    if (auto fetch = Engine::Settings::Get(prefix + "fetch")) {
        // Wrapped as a JSON string, so names and digits both go through the text branch. A bad
        // value leaves the asset's behaviour in force.
        if (ParseFetchBehaviour(nlohmann::json(*fetch), fetchBehaviour))
            fetchSet = true;
        else
            Engine::Debug::LogError(
                fmt::format("{}: the setting {}fetch is not a fetch behaviour", name, prefix));
    }
    if (auto url = Engine::Settings::Get(prefix + "url"); url && !Trim(*url).empty()) {
        dataUrl = *url;
        if (!fetchSet) fetchBehaviour = FetchBehaviour::Auto;
    }
    if (auto t = Engine::Settings::Get(prefix + "timeout")) {
        double v = Engine::Settings::GetNumber(prefix + "timeout", timeout);
        // Rounded up, so 0.4 becomes 1 second and not 0.
        if (v > 0 && v < 86400) timeout = static_cast<int>(std::ceil(v));
    }

    shippedText = text;
    // An empty text skips the parser and is no error: the table simply has no shipped rows.
    if (!text.empty() && !ParseSafely(text)) {
        Engine::Debug::LogError(fmt::format("{}: the shipped rows could not be read", name));
        ok = false;
    }
    OnEnable();
    return ok;
}

bool RemoteData::LoadFromResources(const std::string& path) {
    auto json = Engine::Resources::LoadJson(path);
    // The part after the last slash: "tables/general" gives "general".
    std::string assetName =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (!json) {
        // The name is set even without the JSON, so log lines can still tell which table it is.
        name = assetName;
        OnEnable();
        return false;
    }
    return Load(assetName, *json);
}

}  // namespace Data
