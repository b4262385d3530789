#pragma once
#include "game/world/World.h"
#include "ui/hud/Panel.h"
