#pragma once
#include <string>

#include "engine/core/Event.h"

namespace Engine {

// Application-wide notifications, raised by the backend (tests raise them by hand).
class Application {
public:
    static void RaisePause(bool paused);
    static void RaiseFocus(bool focused);
    // Calls OnApplicationQuit everywhere and sets isQuitting.
    static void RaiseQuit();
    // Asks the running frame loop to stop after this frame.
    static void Quit();
    static bool quitRequested();
    static bool isQuitting();
    static bool isPaused();
    static bool isFocused();
    static void ResetState();  // tests

    static Event<bool>& onPause();
    static Event<bool>& onFocus();
    static Event<>& onQuit();

    // Where the game keeps the player's data: --profile-dir, else $XDG_DATA_HOME/carts-and-coins,
    // else ~/.local/share/carts-and-coins. Created on first use.
    static const std::string& persistentDataPath();
    // The same folder, not created (tools that only read a profile).
    static std::string persistentDataFolder();
    static void SetPersistentDataPath(const std::string& path);
    // The shipped content folder: $CARTS_CONTENT_DIR, else content/ beside the executable's tree.
    static const std::string& contentPath();
    static void SetContentPath(const std::string& path);
    // "en", "ru", ... from the system locale.
    static std::string systemLanguage();
    static bool isHeadless();
    static void SetHeadless(bool headless);
};

}  // namespace Engine
