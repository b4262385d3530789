#pragma once
#include "engine/resources/FieldReader.h"

namespace Game {

// The body part a product is shown on.
enum class PartPlace { None = 0, Head = 1, Hair = 2, Arms = 3, Legs = 4, Chest = 5 };
ENGINE_ENUM_NAMES(PartPlace, {"None", PartPlace::None}, {"Head", PartPlace::Head}, {"Hair", PartPlace::Hair},
                  {"Arms", PartPlace::Arms}, {"Legs", PartPlace::Legs}, {"Chest", PartPlace::Chest})

}  // namespace Game
