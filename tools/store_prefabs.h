#pragma once
#include <map>
#include <string>

// The prefabs of the people and vehicles the worlds take from the pool: customer bodies and looks, customer
// cars and their bodies, the bubble above a customer.
namespace StoreScenes {

// One ordinary customer look (index wraps round the shipped people), as a prefab's root object.
std::string CustomerLookText(size_t index);

// Path below content/ ("Prefabs/Customers/Visual_1.json") → file text.
std::map<std::string, std::string> BuildPrefabs();

}  // namespace StoreScenes
