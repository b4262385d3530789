/*
 * Cuts a path down to its last segment and drops one trailing ".json": "a/b.json" gives "b".
 */
#include "data/catalog/CatalogText.h"

namespace Data::CatalogText {

std::string AssetNameOf(std::string_view path) {
    auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.ends_with(".json")) name.remove_suffix(5);
    return std::string(name);
}

}  // namespace Data::CatalogText
