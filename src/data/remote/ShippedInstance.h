#pragma once
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace Data {

// The one instance of a catalogue: the one a test or tool set, else the shipped one, made on first use.
template <class T>
class ShippedInstance {
public:
    template <class Make>
    static T& Get(Make&& make) {
        if (auto& o = Override()) return *o;
        auto& shipped = Shipped();
        if (!shipped) shipped = std::forward<Make>(make)();
        return *shipped;
    }
    static void Set(std::shared_ptr<T> catalogue) { Override() = std::move(catalogue); }

private:
    static std::shared_ptr<T>& Override() {
        static std::shared_ptr<T> catalogue;
        return catalogue;
    }
    static std::shared_ptr<T>& Shipped() {
        static std::shared_ptr<T> catalogue;
        return catalogue;
    }
};

// A shipped table read from the resources; one that cannot be read is logged as `failure` and stays empty.
template <class Table>
std::shared_ptr<Table> LoadShippedTable(const std::string& path, const std::string& failure) {
    auto table = std::make_shared<Table>();
    if (!table->LoadFromResources(path)) Engine::Debug::LogError(failure);
    return table;
}

}  // namespace Data
