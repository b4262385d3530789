#pragma once
#include <string>
#include <string_view>

#include "core/persistence/Nrbf.h"

// The line form of a record's entries, shared by the save tool and its tests:
// key<TAB>type<TAB>value, texts escaped (\\ \t \r \n), bytes as lowercase hex, floats in their shortest
// round-trip form ("NaN", "Infinity", "-Infinity" for the special values).
namespace Data::RecordText {

std::string Escape(std::string_view text);
// Throws Nrbf::Error on a dangling or unknown escape.
std::string Unescape(std::string_view text);
std::string FloatText(float f);

std::string Line(const std::string& key, const Nrbf::Value& value);
// Throws Nrbf::Error naming what is wrong with the line.
Nrbf::Entry ParseLine(std::string_view line);

// A record's hex text to its lines sorted by key (a lone value is one line with an empty key).
std::string Decode(std::string_view hex);
// Lines (one entry each, in order; blank lines skipped) to the record's hex text.
std::string Encode(std::string_view lines);

}  // namespace Data::RecordText
