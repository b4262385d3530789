#pragma once

namespace Game {

// Lets scene files name LoadSceneManager, LoadLevel and SlicedProgressBar; called once at start-up.
void RegisterBootComponents();

}  // namespace Game
