#pragma once

namespace Default {

// Lets scene files and prefabs name the popup framework's components; called once at start-up.
void RegisterPopupsComponents();

}  // namespace Default
