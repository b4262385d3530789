#pragma once

namespace Default {

// Lets scene files and prefabs name the shared widgets; called once at start-up.
void RegisterWidgetsComponents();

}  // namespace Default
