#pragma once

#include "game/world/World.h"
#include "engine/core/Time.h"
