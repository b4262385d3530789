#pragma once
#include <string>
#include <string_view>

namespace Data::CatalogText {

// "Data/World/Buildings/parking" -> "parking".
std::string AssetNameOf(std::string_view path);

}  // namespace Data::CatalogText
