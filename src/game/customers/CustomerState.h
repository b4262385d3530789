#pragma once
#include "engine/resources/FieldReader.h"
#include "game/world/PartPlace.h"

namespace Game {

// What a customer is doing. Department and Cash are never set: a customer at a department or a desk is
// still in the state that brought it there.
enum class CustomerState {
    Enter = 0,
    MoveToDepartment = 1,
    Department = 2,
    MoveToCash = 3,
    Cash = 4,
    Exit = 5
};
ENGINE_ENUM_NAMES(CustomerState, {"Enter", CustomerState::Enter},
                  {"MoveToDepartment", CustomerState::MoveToDepartment},
                  {"Department", CustomerState::Department}, {"MoveToCash", CustomerState::MoveToCash},
                  {"Cash", CustomerState::Cash}, {"Exit", CustomerState::Exit})

enum class EmotionTypes { None = 0, Sad = 1 };
ENGINE_ENUM_NAMES(EmotionTypes, {"None", EmotionTypes::None}, {"Sad", EmotionTypes::Sad})

}  // namespace Game
