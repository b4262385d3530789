/*
 * Converts between language values and their texts: English names in both directions, and locale
 * codes to a language. The names sit in one array whose index is the numeric value of the
 * language, so both name functions depend on the same order. Codes have a separate table, in which
 * several codes may lead to one language. A name that is not found gives no value, whereas a code
 * that is not found gives Unknown.
 */
#include "data/localization/SystemLanguage.h"

#include <array>
#include <cctype>
#include <string>

#include "engine/core/Strings.h"

namespace Data::Localization {

namespace {
// The position is the value: English is at index 10, so it converts to and from 10. A name added
// here needs its enumerator at the same number, and an insertion in the middle shifts every later
// language. The size is written out, so raising it without adding a name leaves an empty entry at
// the end, which a blank cell would then match.
constexpr std::array<std::string_view, 43> kNames = {"Afrikaans",
                                                     "Arabic",
                                                     "Basque",
                                                     "Belarusian",
                                                     "Bulgarian",
                                                     "Catalan",
                                                     "Chinese",
                                                     "Czech",
                                                     "Danish",
                                                     "Dutch",
                                                     "English",
                                                     "Estonian",
                                                     "Faroese",
                                                     "Finnish",
                                                     "French",
                                                     "German",
                                                     "Greek",
                                                     "Hebrew",
                                                     "Hungarian",
                                                     "Icelandic",
                                                     "Indonesian",
                                                     "Italian",
                                                     "Japanese",
                                                     "Korean",
                                                     "Latvian",
                                                     "Lithuanian",
                                                     "Norwegian",
                                                     "Polish",
                                                     "Portuguese",
                                                     "Romanian",
                                                     "Russian",
                                                     "SerboCroatian",
                                                     "Slovak",
                                                     "Slovenian",
                                                     "Spanish",
                                                     "Swedish",
                                                     "Thai",
                                                     "Turkish",
                                                     "Ukrainian",
                                                     "Vietnamese",
                                                     "ChineseSimplified",
                                                     "ChineseTraditional",
                                                     "Unknown"};

}  // namespace

// Ignores case and outer white space, so " Russian " becomes "russian" and gives index 30. Inner
// spaces stay, which is why "Serbo Croatian" does not match the one-word entry. The casts to
// unsigned char are needed because std::isspace is undefined for negative values, which bytes of
// UTF-8 text can be.
std::optional<SystemLanguage> LanguageFromName(std::string_view name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    const std::string lower = Engine::Strings::ToLower(name);
    // This spelling is not in the array, so the loop below would miss it.
    if (lower == "hugarian") return SystemLanguage::Hungarian;
    // "Unknown" is an entry as well, so that text returns the Unknown language and not an empty
    // result. Callers that test only for a value, as LocalizationTable does with header cells,
    // count it as a language.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (Engine::Strings::ToLower(kNames[i]) == lower) return static_cast<SystemLanguage>(i);
    return std::nullopt;
}

std::string_view LanguageName(SystemLanguage language) {
    // Localizator::Language casts a stored number without a range check, so values outside the
    // array can arrive here. A negative one turns into a huge index and fails the same comparison
    // as one that is too large.
    auto i = static_cast<std::size_t>(language);
    return i < kNames.size() ? kNames[i] : std::string_view("Unknown");
}

SystemLanguage LanguageFromIsoCode(std::string_view code) {
    // Keeps only the part before the first separator: "pt_BR.UTF-8" becomes "pt" and gives
    // Portuguese. Region and script are lost, so "zh-Hant" gives plain Chinese, and the simplified
    // and traditional values never come from this function. Without a separator the whole code is
    // used.
    std::string c = Engine::Strings::ToLower(code.substr(0, code.find_first_of("-_.@")));
    struct Entry {
        const char* code;
        SystemLanguage language;
    };
    // Some languages are listed under more than one code, such as "he" and "iw" for Hebrew or
    // "no", "nb" and "nn" for Norwegian. No code occurs twice, so the order of entries does not
    // affect the result.
    static constexpr Entry kCodes[] = {
        {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
        {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
        {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
        {"zh", SystemLanguage::Chinese},       {"cs", SystemLanguage::Czech},
        {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
        {"en", SystemLanguage::English},       {"et", SystemLanguage::Estonian},
        {"fo", SystemLanguage::Faroese},       {"fi", SystemLanguage::Finnish},
        {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
        {"el", SystemLanguage::Greek},         {"he", SystemLanguage::Hebrew},
        {"iw", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},
        {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
        {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
        {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
        {"lt", SystemLanguage::Lithuanian},    {"no", SystemLanguage::Norwegian},
        {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},
        {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
        {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
        {"sh", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
        {"sr", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
        {"sl", SystemLanguage::Slovenian},     {"es", SystemLanguage::Spanish},
        {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
        {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
        {"vi", SystemLanguage::Vietnamese},
    };
    // The whole code has to match, so a three-letter code such as "eng" finds nothing here,
    // although a table header accepts it.
    for (auto& e : kCodes)
        if (c == e.code) return e.language;
    // With this as the current language, FillDictionary uses the first value column unless a
    // header cell is itself named "Unknown".
    return SystemLanguage::Unknown;
}

}  // namespace Data::Localization
