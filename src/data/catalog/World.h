#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/catalog/Price.h"

namespace Data {

// A VIP character: its name (a translation key), icon and look template.
struct VIPCustomerInfo {
    std::string Name;
    std::string Icon;
    std::string Visual;  // prefab path of the look
};

class VIPCustomers {
public:
    std::string name;
    std::vector<VIPCustomerInfo> Infos;
    // A uniformly drawn character; nullptr when there is none.
    const VIPCustomerInfo* GetRandomVIP() const;
    static std::shared_ptr<VIPCustomers> FromJson(const std::string& name, const nlohmann::json& asset);
};

// The customer set of a world: templates (prefab paths) of bodies, looks and vehicles. The pool that
// instantiates them belongs to the world; this is the data it draws from.
class Customers {
public:
    std::string name;
    std::string customerBase;
    std::vector<std::string> defaultCustomerVisuals;
    std::string customerCarBase;
    std::vector<std::string> carVisuals;
    std::string bus;
    std::string vipCar;
    std::shared_ptr<VIPCustomers> vipCustomers;
    float CustomersSize = 1.f;

    // Random look of an ordinary customer / a customer car; empty when the set has none.
    std::string RandomCustomerVisual() const;
    std::string RandomCarVisual() const;
    const VIPCustomerInfo* GetRandomVIP() const;
    const std::vector<VIPCustomerInfo>* VipCustomers() const;

    static std::shared_ptr<Customers> FromJson(const std::string& name, const nlohmann::json& asset);
};

// A world (a store scene) the player can play.
class World {
public:
    World() = default;
    explicit World(std::string name) : Name(std::move(name)) {}

    std::string Name;  // the asset's name
    std::string Icon;
    Price Cost;
    float Multiplier = 1.f;
    std::string Scene;
    std::shared_ptr<Data::Customers> Customers;

    static std::shared_ptr<World> FromJson(const std::string& name, const nlohmann::json& asset);
};

// The worlds in their offer order.
//
// Asset (content/Data/World/Worlds.json): {"worlds": ["Data/World/Worlds/world_1", ...]}
// A world asset: {"Icon", "Cost": {"Type": 0, "Value": 0}, "Multiplier", "Scene",
//   "Customers": "<asset path>"}; a customer set: {"customerBase", "defaultCustomerVisuals": [...],
//   "customerCarBase", "carVisuals": [...], "bus", "vipCar", "vipCustomers": "<asset path>",
//   "CustomersSize"}.
class Worlds {
public:
    static constexpr const char* AssetPath = "Data/World/Worlds";

    static Worlds& Instance();
    static void SetInstance(std::shared_ptr<Worlds> catalogue);

    std::vector<std::shared_ptr<World>> worlds;

    std::shared_ptr<World> First() const { return worlds.empty() ? nullptr : worlds.front(); }
    const std::vector<std::shared_ptr<World>>& AllWorlds() const { return worlds; }
    // The first world whose name equals `name` ignoring case; nullptr when none.
    std::shared_ptr<World> Get(const std::string& name) const;
    int IndexOf(const std::string& name) const;

    static std::shared_ptr<Worlds> FromJson(const nlohmann::json& asset);
};

// Reads a Price from {"Type": 0 | "Coins", "Value": 1.5}; a missing or broken price is coins 0.
Price PriceFromJson(const nlohmann::json& value);

}  // namespace Data
