#pragma once
#include <string>
#include <string_view>

namespace Data::CatalogText {

// Lower case of Latin and Cyrillic letters (UTF-8); other characters stay as they are.
std::string ToLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool IsBlank(std::string_view text);
// "Data/World/Buildings/parking" -> "parking".
std::string AssetNameOf(std::string_view path);

}  // namespace Data::CatalogText
