#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/persistence/JsonForms.h"
#include "engine/core/Event.h"

namespace Data {

// The contract of every profile section: a key, a JSON text form, restore and repair.
class StoredInfo {
public:
    virtual ~StoredInfo() = default;

    virtual std::string Key() const = 0;
    // Copies the stored fields of another section of the same class (others are ignored), repairs,
    // and raises OnChanged.
    virtual void SetValues(const StoredInfo* storedInfo) = 0;
    // Restores from a JSON text. A JSON error is logged and the section keeps its values (false).
    virtual bool SetValues(const std::string& data);
    virtual std::string SerializedData() const = 0;
    virtual void CheckFields() = 0;

    // Raised with the section after a restore and after every change.
    Engine::Event<StoredInfo&> OnChanged;

protected:
    // A section of the same class with its defaults.
    virtual std::unique_ptr<StoredInfo> Fresh() const = 0;
    // Sets the members present in `j` (throws nlohmann::json::exception on a member of another kind).
    virtual void ReadJson(const nlohmann::json& j) = 0;
    void RaiseChanged() { OnChanged.Invoke(*this); }
};

// Reads a JSON text; throws nlohmann::json::exception on broken text.
nlohmann::json ParseJson(const std::string& text);

}  // namespace Data
