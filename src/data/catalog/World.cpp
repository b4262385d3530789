/*
 * Builds the world catalogue from JSON and answers lookups on it. Worlds::FromJson loads each
 * listed path and hands it to World::FromJson, which pulls in the customer set, which in turn
 * pulls in its VIP list. Fields that are missing or of the wrong type fall back to defaults
 * instead of failing the load. Customer sets and VIP lists go through a cache keyed by path, so
 * worlds naming the same asset hold the same object.
 */
#include "data/catalog/World.h"

#include <map>

#include "data/catalog/CatalogText.h"
#include "data/catalog/MoneyTypeNames.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Strings.h"
#include "engine/resources/Resources.h"
#include "data/remote/ShippedInstance.h"

namespace Data {

namespace {

std::string Text(const nlohmann::json& asset, const char* key) {
    // The contains check must come before the lookup: operator[] on a const json object is
    // undefined for a missing key.
    return asset.is_object() && asset.contains(key) && asset[key].is_string() ? asset[key].get<std::string>()
                                                                              : std::string();
}

std::vector<std::string> Texts(const nlohmann::json& asset, const char* key) {
    std::vector<std::string> out;
    if (!asset.is_object() || !asset.contains(key) || !asset[key].is_array()) return out;
    // Entries that are not strings are skipped, so the result can be shorter than the array.
    for (const auto& v : asset[key])
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

float Number(const nlohmann::json& asset, const char* key, float fallback) {
    return asset.is_object() && asset.contains(key) && asset[key].is_number() ? asset[key].get<float>()
                                                                              : fallback;
}

// Customer sets and VIP lists are shared by the worlds that name the same asset.
template <class T>
std::shared_ptr<T> LoadShared(const std::string& path) {
    // One cache per T. Weak pointers keep the cache from owning the assets: once the last holder
    // lets go, the next request loads the file again.
    static std::map<std::string, std::weak_ptr<T>> cache;
    if (path.empty()) return nullptr;
    // A path seen for the first time gets an empty entry here; locking it gives null and the load
    // below follows.
    if (auto hit = cache[path].lock()) return hit;
    auto json = Engine::Resources::LoadJson(path);
    // A failed load stores no value, so a later request tries again.
    if (!json) return nullptr;
    auto value = T::FromJson(CatalogText::AssetNameOf(path), *json);
    cache[path] = value;
    return value;
}

}  // namespace

// Type and Value are read independently: {"Type": 9, "Value": 5} keeps the default currency and
// still takes the amount, giving 5 coins.
Price PriceFromJson(const nlohmann::json& value) {
    Price p;
    if (!value.is_object()) return p;
    if (value.contains("Type")) {
        const auto& t = value["Type"];
        if (t.is_number_integer()) {
            int v = t.get<int>();
            // The bounds are the lowest and highest MoneyType values and must follow the enum if
            // it grows; a number outside them leaves coins.
            if (v >= 0 && v <= 3) p.Type = static_cast<MoneyType>(v);
        } else if (t.is_string()) {
            // Binding the returned temporary to a const reference keeps it alive to the end of
            // this block.
            const std::string& name = t.get<std::string>();
            // The singular is not in the name table, so it is matched here before the table is
            // asked.
            if (Engine::Strings::ToLower(name) == "heart")
                p.Type = MoneyType::Hearts;
            else if (auto type = MoneyTypeFromName(name))
                p.Type = *type;
        }
    }
    if (value.contains("Value") && value["Value"].is_number()) p.Value = value["Value"].get<double>();
    return p;
}

const VIPCustomerInfo* VIPCustomers::GetRandomVIP() const {
    return Engine::GetRandom(Infos);
}

std::shared_ptr<VIPCustomers> VIPCustomers::FromJson(const std::string& name, const nlohmann::json& asset) {
    auto v = std::make_shared<VIPCustomers>();
    v->name = name;
    if (asset.is_object() && asset.contains("Infos") && asset["Infos"].is_array()) {
        for (const auto& e : asset["Infos"]) {
            if (!e.is_object()) continue;
            // The order of the values must match the field order of VIPCustomerInfo; a missing
            // field becomes an empty string.
            v->Infos.push_back({Text(e, "Name"), Text(e, "Icon"), Text(e, "Visual")});
        }
    }
    return v;
}

std::string Customers::RandomCustomerVisual() const {
    auto* v = Engine::GetRandom(defaultCustomerVisuals);
    return v ? *v : std::string();
}

std::string Customers::RandomCarVisual() const {
    auto* v = Engine::GetRandom(carVisuals);
    return v ? *v : std::string();
}

const VIPCustomerInfo* Customers::GetRandomVIP() const {
    return vipCustomers ? vipCustomers->GetRandomVIP() : nullptr;
}

const std::vector<VIPCustomerInfo>* Customers::VipCustomers() const {
    // Borrowed from the shared list: the pointer is valid only while that VIPCustomers object
    // lives.
    return vipCustomers ? &vipCustomers->Infos : nullptr;
}

std::shared_ptr<Customers> Customers::FromJson(const std::string& name, const nlohmann::json& asset) {
    auto c = std::make_shared<Customers>();
    c->name = name;
    c->customerBase = Text(asset, "customerBase");
    c->defaultCustomerVisuals = Texts(asset, "defaultCustomerVisuals");
    c->customerCarBase = Text(asset, "customerCarBase");
    c->carVisuals = Texts(asset, "carVisuals");
    c->bus = Text(asset, "bus");
    c->vipCar = Text(asset, "vipCar");
    c->CustomersSize = Number(asset, "CustomersSize", 1.f);
    // An absent or empty path gives null, which the two VIP accessors above check for.
    c->vipCustomers = LoadShared<VIPCustomers>(Text(asset, "vipCustomers"));
    return c;
}

std::shared_ptr<World> World::FromJson(const std::string& name, const nlohmann::json& asset) {
    auto w = std::make_shared<World>(name);
    w->Icon = Text(asset, "Icon");
    if (asset.is_object() && asset.contains("Cost")) w->Cost = PriceFromJson(asset["Cost"]);
    w->Multiplier = Number(asset, "Multiplier", 1.f);
    w->Scene = Text(asset, "Scene");
    // The qualifier is needed because inside World the plain name Customers means the member.
    w->Customers = LoadShared<Data::Customers>(Text(asset, "Customers"));
    // The world is still returned, with a null Customers, so users of the field must check it.
    if (!w->Customers) Engine::Debug::LogWarning("World " + name + " has no customer set");
    return w;
}

Worlds& Worlds::Instance() {
    return ShippedInstance<Worlds>::Get([] {
        if (auto json = Engine::Resources::LoadJson(AssetPath)) return FromJson(*json);
        Engine::Debug::LogError("Data.World.Worlds cannot be instanced.");
        // An empty catalogue stands in for a missing asset: First and Get then give null and
        // IndexOf gives -1.
        return std::make_shared<Worlds>();
    });
}

void Worlds::SetInstance(std::shared_ptr<Worlds> catalogue) {
    ShippedInstance<Worlds>::Set(std::move(catalogue));
}

std::shared_ptr<World> Worlds::Get(const std::string& name) const {
    for (const auto& w : worlds)
        if (w && Engine::Strings::EqualsIgnoreCase(w->Name, name)) return w;
    return nullptr;
}

int Worlds::IndexOf(const std::string& name) const {
    // Null entries are passed over but still counted, so the result is a valid index into worlds.
    for (std::size_t i = 0; i < worlds.size(); ++i)
        if (worlds[i] && Engine::Strings::EqualsIgnoreCase(worlds[i]->Name, name)) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<Worlds> Worlds::FromJson(const nlohmann::json& asset) {
    auto result = std::make_shared<Worlds>();
    for (const auto& path : Texts(asset, "worlds")) {
        auto json = Engine::Resources::LoadJson(path);
        // A world that does not load is left out and later ones move up: with three paths and the
        // second missing, the third gets index 1.
        if (!json) continue;
        result->worlds.push_back(World::FromJson(CatalogText::AssetNameOf(path), *json));
    }
    return result;
}

}  // namespace Data
