/*
 * Defines the kinds of bonus parameter and the typed amount that buffs and talents contribute to
 * them. Serialize reads such an amount from JSON, and negation yields the entry that takes an
 * earlier contribution back.
 */
#pragma once
#include <map>
#include <vector>

#include "engine/resources/FieldReader.h"

namespace Data {

// The bonus parameters a world's bonus table holds.
enum class ParamTypes : int {
    IncomeCoins = 0,
    IncomeHearts = 1,
    MoneyBoxSize = 2,
    CashSpeed = 3,
    CraftingSpeed = 4,
    EatSpeed = 5,  // carried, read by nothing
};
// A new parameter has to be added to the enum, to this name table and to AllParamTypes, since
// neither list follows the enum by itself.
ENGINE_ENUM_NAMES(ParamTypes, {"IncomeCoins", ParamTypes::IncomeCoins}, {"IncomeHearts", ParamTypes::IncomeHearts},
                  {"MoneyBoxSize", ParamTypes::MoneyBoxSize}, {"CashSpeed", ParamTypes::CashSpeed},
                  {"CraftingSpeed", ParamTypes::CraftingSpeed}, {"EatSpeed", ParamTypes::EatSpeed})

inline constexpr ParamTypes AllParamTypes[] = {ParamTypes::IncomeCoins,  ParamTypes::IncomeHearts,
                                               ParamTypes::MoneyBoxSize, ParamTypes::CashSpeed,
                                               ParamTypes::CraftingSpeed, ParamTypes::EatSpeed};

// One contribution to a parameter.
struct ParamValue {
    ParamTypes Type = ParamTypes::IncomeCoins;
    float Value = 0;

    ParamValue operator-() const { return {Type, -Value}; }
    ParamValue operator*(float factor) const { return {Type, Value * factor}; }
    void Serialize(Engine::FieldReader& f) { f("Type", Type)("Value", Value); }
};

}  // namespace Data
