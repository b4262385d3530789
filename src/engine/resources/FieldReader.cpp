/*
 * Holds the parts of field serialization that need no templates: setting up a reader in one of its
 * three modes, looking up JSON fields, parsing number lists and hex colours, and wording the
 * warnings. The templates in the header call these helpers with a `where` text that locates the
 * value. Names found along the way gather in used_, so ReportUnknownFields has to run after the
 * fields were read. A reader keeps pointers to its JSON or clone map, not copies, so these must
 * outlive it.
 */
#include "engine/resources/FieldReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"

namespace Engine {

namespace detail {

std::string Describe(const nlohmann::json& value) {
    std::string text;
    switch (value.type()) {
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::null:
            return "null";
        default:
            // The replace handler swaps invalid UTF-8 for a substitute character; the default
            // handler would throw while a warning is being built.
            text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // A 50-character text becomes its first 37 characters plus three dots, 40 in all.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Checks the text alone and never touches the disk. An empty path passes, so a field may name no
// asset.
std::string CheckAssetPath(std::string_view path) {
    auto refuse = [&](const char* why) { return "asset path \"" + std::string(path) + "\" " + why; };
    if (path.empty()) return {};
    if (path.front() == '/' || path.front() == '~') return refuse("must be relative to the content folder");
    if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos)
        return refuse("may not contain '\\' or ':'");
    if (path.find('\0') != std::string_view::npos) return refuse("contains a NUL character");
    size_t start = 0;
    // Compares whole segments, so "a..b" passes while "ui/../x" is refused at its second segment.
    // With a trailing slash, start equals the size and the last segment is empty, which substr
    // allows.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part == "..") return refuse("leaves the content folder");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return {};
}

}  // namespace detail

FieldReader::FieldReader(const nlohmann::json& fields, std::string context, detail::ReferenceSink* refs,
                         std::string prefix)
    : mode_(Mode::Read),
      fields_(&fields),
      context_(std::move(context)),
      prefix_(std::move(prefix)),
      refs_(refs) {}

FieldReader::FieldReader(const CloneMap& map) : mode_(Mode::Remap), map_(&map) {}

FieldReader::FieldReader(nlohmann::json& out, ReferenceNamer namer)
    : mode_(Mode::Write), out_(&out), namer_(std::make_shared<ReferenceNamer>(std::move(namer))) {
    // Field() assigns by key, which throws on lists, texts and numbers. An existing object keeps
    // the keys it already has.
    if (!out_->is_object()) *out_ = nlohmann::json::object();
}

// Widening 0.1f directly would give 0.10000000149011612. Going through the text "0.1" and parsing
// that as a double stores 0.1 instead.
nlohmann::json FieldReader::WriteFloat(float v) {
    // The shortest text that reads back as the same float, so 0.1f is written 0.1.
    if (v == 0) v = 0;  // no "-0.0"
    char buf[32];
    auto [end, ec] = Engine::FloatToChars(buf, buf + sizeof buf, v);
    // Infinity and NaN have no JSON number text, so they skip the round trip and are stored as
    // they are.
    if (ec != std::errc() || !std::isfinite(v)) return nlohmann::json(static_cast<double>(v));
    // The characters are not NUL-terminated, so a string is built for strtod.
    return nlohmann::json(std::strtod(std::string(buf, end).c_str(), nullptr));
}

// Makes the reader for a nested struct, with its own list of used names and a longer prefix, such
// as "points[2]." for the third element.
FieldReader FieldReader::Sub(const nlohmann::json& fields, const std::string& prefix) const {
    FieldReader sub(fields, context_, refs_, prefix);
    // With top_ off, nested fields leave key_ alone and do not call Forget. References inside the
    // struct are then deferred under the outer field's key, and reading that outer field again
    // drops them all.
    sub.top_ = false;
    sub.key_ = key_;
    return sub;
}

const nlohmann::json* FieldReader::Raw(std::string_view name) {
    if (mode_ != Mode::Read || !fields_ || !fields_->is_object()) return nullptr;
    auto it = fields_->find(std::string(name));
    if (it == fields_->end()) return nullptr;
    // Marked as used even if the caller later rejects the value, so a malformed field is not also
    // reported as unknown. Has() does not mark anything.
    used_.emplace_back(name);
    return &*it;
}

bool FieldReader::Has(std::string_view name) const {
    return mode_ == Mode::Read && fields_ && fields_->is_object() && fields_->contains(std::string(name));
}

void FieldReader::Warn(std::string_view field, std::string_view problem) const {
    WarnAt(prefix_ + std::string(field), problem);
}

void FieldReader::WarnAt(const std::string& where, std::string_view problem) const {
    std::string line = context_;
    line += ", field '";
    line += where;
    line += "': ";
    line += problem;
    Debug::LogWarning(line);
}

void FieldReader::ReportUnknownFields() const {
    if (mode_ != Mode::Read || !fields_) return;
    if (!fields_->is_object()) {
        // Null counts as having no fields and passes silently; other non-objects get a warning.
        if (!fields_->is_null()) {
            Debug::LogWarning(context_ + ": expected the fields as an object {..}, got " +
                              detail::Describe(*fields_));
        }
        return;
    }
    for (auto it = fields_->begin(); it != fields_->end(); ++it) {
        if (std::find(used_.begin(), used_.end(), it.key()) == used_.end())
            Debug::LogWarning(context_ + ": unknown field '" + prefix_ + it.key() + "'");
    }
}

namespace {
// A JSON number as a float, refusing what a float cannot hold.
bool ToFloat(const nlohmann::json& v, float& out) {
    const double d = v.get<double>();
    // Compared as doubles before narrowing, because casting a value beyond the float range is
    // undefined. 1e39 is refused here.
    if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

// Reads `count` floats, at most 4, from a list or an object keyed by the letters in `axes`, which
// needs at least `count` characters. Every failure warns and returns false.
bool FieldReader::ReadFloats(const nlohmann::json& j, float* out, int count, const char* axes,
                             const std::string& where) {
    auto expected = [&] {
        std::string e = "expected " + std::to_string(count) + " numbers [";
        for (int i = 0; i < count; ++i) {
            if (i) e += ", ";
            e += axes[i];
        }
        return e + "], got " + detail::Describe(j);
    };
    if (j.is_array()) {
        if (static_cast<int>(j.size()) != count) {
            WarnAt(where, expected());
            return false;
        }
        // Values collect here first, so a bad third number cannot leave `out` half overwritten.
        float tmp[4] = {0, 0, 0, 0};
        for (int i = 0; i < count; ++i) {
            const nlohmann::json& v = j[static_cast<size_t>(i)];
            if (!v.is_number()) {
                WarnAt(where, expected());
                return false;
            }
            if (!ToFloat(v, tmp[i])) {
                WarnAt(where, "number " + detail::Describe(v) + " is out of range");
                return false;
            }
        }
        for (int i = 0; i < count; ++i) out[i] = tmp[i];
        return true;
    }
    if (j.is_object()) {
        // {"x": .., "y": ..}: left-out axes keep 0.
        float tmp[4] = {0, 0, 0, 0};
        // The result replaces the whole vector: {"y": 2} read over [1, 1, 1] gives [0, 2, 0]. Only
        // the first `count` letters match, so "w" is refused for a three-part vector.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            int axis = -1;
            for (int i = 0; i < count; ++i)
                if (k.size() == 1 && k[0] == axes[i]) axis = i;
            if (axis < 0 || !it->is_number()) {
                WarnAt(where, expected());
                return false;
            }
            if (!ToFloat(*it, tmp[axis])) {
                WarnAt(where, "number " + detail::Describe(*it) + " is out of range");
                return false;
            }
        }
        for (int i = 0; i < count; ++i) out[i] = tmp[i];
        return true;
    }
    WarnAt(where, expected());
    return false;
}

// Turns 6 or 8 hex digits into channels 0..1. It logs nothing itself; on false the caller words
// the warning and `rgba` is unchanged.
bool FieldReader::ParseHexColor(std::string_view text, float rgba[4]) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Alpha starts at 1, so six digits give an opaque colour.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // Two digits make one byte: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502. "FF"
        // gives exactly 1.
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    for (int i = 0; i < 4; ++i) rgba[i] = channels[i];
    return true;
}

}  // namespace Engine
