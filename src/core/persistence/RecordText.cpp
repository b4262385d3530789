/*
 * Translates a save record between its hex text and lines that can be read and edited. Decode goes
 * from hex to bytes to dictionary entries and prints each through Line; Encode sends each line
 * through ParseLine and writes the entries back as hex. Line and ParseLine are inverses, so a
 * change to the escapes, type names or special floats in one must be matched in the other.
 * Malformed hex arrives as a CryptoError and is passed on as Nrbf::Error, so callers of the
 * parsing side handle one error type for bad input.
 */
#include "core/persistence/RecordText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "core/persistence/Crypto.h"
#include "engine/core/FloatChars.h"

namespace Data::RecordText {

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            // The backslash needs its own escape; otherwise a text holding a backslash followed by
            // the letter t would come back as a tab.
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the letter after the backslash and stops before reading past the end when
        // there is none.
        if (++i == text.size()) throw Nrbf::Error("a backslash ends the text");
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            default:
                throw Nrbf::Error(std::string("unknown escape \\") + text[i]);
        }
    }
    return out;
}

std::string FloatText(float f) {
    // Float compares against exactly these three spellings, so they must stay the same in both
    // places.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = Engine::FloatToChars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::string Line(const std::string& key, const Nrbf::Value& value) {
    std::string text;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Null leaves the value field empty, as ParseLine demands. An empty string looks the
            // same there, and only the type field separates them.
            if constexpr (std::is_same_v<T, Nrbf::Null>) {
            } else if constexpr (std::is_same_v<T, float>) {
                text = FloatText(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                text = Escape(v);
            } else if constexpr (std::is_same_v<T, Nrbf::Bytes>) {
                text = Crypto::ConvertToHex(v);
            } else {
                // Whatever remains must be accepted by std::to_string, so a new kind of
                // Nrbf::Value may need a branch of its own here and a case in ParseLine.
                text = std::to_string(v);
            }
        },
        value);
    return Escape(key) + "\t" + Nrbf::TypeName(value) + "\t" + text;
}

namespace {
template <class T>
T Integer(std::string_view s, const char* type) {
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must use up the whole field: "12x" stops at the x and is refused. Overflow sets
    // r.ec, so 2147483648 fails as a System.Int32, and from_chars takes no leading plus sign.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw Nrbf::Error("\"" + std::string(s) + "\" is not a " + type);
    return v;
}
float Float(std::string_view s) {
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    float v{};
    auto r = Engine::FloatFromChars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw Nrbf::Error("\"" + std::string(s) + "\" is not a System.Single");
    return v;
}
}  // namespace

Nrbf::Entry ParseLine(std::string_view line) {
    // Accepts lines with Windows endings. A carriage return that belongs to a value is escaped, so
    // none is lost.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto t1 = line.find('\t');
    // A missing first tab carries npos over to t2, so the next test covers both missing tabs. It
    // also refuses a third tab, since tabs inside a field have to be escaped.
    auto t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos || line.find('\t', t2 + 1) != std::string_view::npos)
        throw Nrbf::Error("a line needs three tab-separated fields: key, type, value");
    // Unescaping comes after the split; done earlier, an escaped tab would turn into a field
    // separator.
    std::string key = Unescape(line.substr(0, t1));
    std::string_view type = line.substr(t1 + 1, t2 - t1 - 1);
    std::string_view text = line.substr(t2 + 1);
    if (type == "System.Int32") return {key, Integer<std::int32_t>(text, "System.Int32")};
    if (type == "System.Int64") return {key, Integer<std::int64_t>(text, "System.Int64")};
    if (type == "System.Single") return {key, Float(text)};
    if (type == "System.String") return {key, Unescape(text)};
    if (type == "System.Byte[]") {
        try {
            return {key, Crypto::ConvertFromHex(text)};
        } catch (const CryptoError& e) {
            throw Nrbf::Error(std::string("bytes of \"") + key + "\": " + e.what());
        }
    }
    if (type == "null") {
        if (!text.empty()) throw Nrbf::Error("a null value has no text");
        return {key, Nrbf::Null{}};
    }
    throw Nrbf::Error("unknown type \"" + std::string(type) + "\"");
}

std::string Decode(std::string_view hex) {
    // Text read from a file often ends in a line break, which is not part of the hex. Only
    // trailing characters are dropped.
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' '))
        hex.remove_suffix(1);
    Nrbf::Bytes bytes;
    try {
        bytes = Crypto::ConvertFromHex(hex);
    } catch (const CryptoError& e) {
        throw Nrbf::Error(e.what());
    }
    std::string out;
    Nrbf::Entries entries;
    try {
        entries = Nrbf::ReadDictionary(bytes);
    } catch (const Nrbf::Error& dictionaryError) {
        // Bytes that are no dictionary may still hold a single value. If that fails too, the
        // dictionary error is the one reported.
        try {
            return Line("", Nrbf::ReadValue(bytes)) + "\n";
        } catch (const Nrbf::Error&) {
            throw dictionaryError;
        }
    }
    // Sorting makes the output independent of the stored order. Encode keeps the order of its
    // lines, so decoding and encoding again can reorder a record.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [k, v] : entries) out += Line(k, v) + "\n";
    return out;
}

std::string Encode(std::string_view lines) {
    Nrbf::Entries entries;
    std::set<std::string> keys;
    std::size_t number = 0;
    while (!lines.empty()) {
        auto nl = lines.find('\n');
        std::string_view line = lines.substr(0, nl);
        // The last line may lack a line break. Without the npos case, nl + 1 would wrap to 0 and
        // the same line would be read forever.
        lines = nl == std::string_view::npos ? std::string_view{} : lines.substr(nl + 1);
        // Blank lines are counted before they are skipped, so the number in an error matches the
        // input.
        ++number;
        if (line.empty() || line == "\r") continue;
        try {
            auto entry = ParseLine(line);
            // Keys are compared after unescaping, and insert copies the key, so the entry can
            // still be moved below.
            if (!keys.insert(entry.first).second)
                throw Nrbf::Error("duplicate key \"" + Escape(entry.first) + "\"");
            entries.push_back(std::move(entry));
        } catch (const Nrbf::Error& e) {
            throw Nrbf::Error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    return Crypto::ConvertToHex(Nrbf::WriteDictionary(entries));
}

}  // namespace Data::RecordText
