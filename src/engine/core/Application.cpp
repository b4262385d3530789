/*
 * Holds the process-wide application state and tells components and event listeners about pause,
 * focus and quit. The state sits in one shared AppState that the static methods read and write. A
 * notification first goes to the active components of the loaded scenes and then to the matching
 * Event. The data and content paths are worked out from the environment on first use and cached,
 * so a path set by hand must be in place before anything reads it.
 */
#include "engine/core/Application.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace fs = std::filesystem;

namespace Engine {
namespace {
struct AppState {
    bool quitRequested = false;
    bool quitting = false;
    bool paused = false;
    bool focused = true;
    bool headless = true;
    std::string dataPath;
    std::string contentPath;
    Event<bool> pause, focus;
    Event<> quit;
};
// Created on first use and never deleted, so code that runs during static destruction at exit can
// still reach it.
AppState& A() {
    static AppState* s = new AppState();
    return *s;
}

// Collects the components into a list before calling f, because a callback may load scenes or
// create and destroy objects, which would upset a live walk over the hierarchy.
template <class F>
void ForEachComponent(F&& f) {
    std::vector<Ref<Component>> all;
    for (Scene* scene : SceneManager::LoadedScenes())
        for (GameObject* root : scene->GetRootGameObjects())
            for (Component* c : root->GetComponentsInChildren<Component>(false)) all.emplace_back(c);
    // Checked again just before each call: an earlier callback may have destroyed or disabled this
    // component.
    for (auto& r : all)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) f(c);
}

// Follows the Linux /proc link to the running binary and returns its folder, or an empty string
// when the link cannot be read.
std::string ExeDir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.parent_path().string();
}
}  // namespace

void Application::RaisePause(bool paused) {
    A().paused = paused;
    ForEachComponent([&](Component* c) { c->OnApplicationPause(paused); });
    A().pause.Invoke(paused);
}
void Application::RaiseFocus(bool focused) {
    A().focused = focused;
    ForEachComponent([&](Component* c) { c->OnApplicationFocus(focused); });
    A().focus.Invoke(focused);
}
// Callbacks run before the quitting flag is set, so isQuitting() still reads false inside them.
// Once it is set, further calls do nothing until ResetState.
void Application::RaiseQuit() {
    if (A().quitting) return;
    ForEachComponent([&](Component* c) { c->OnApplicationQuit(); });
    A().quit.Invoke();
    A().quitting = true;
}
void Application::Quit() { A().quitRequested = true; }
bool Application::quitRequested() { return A().quitRequested; }
bool Application::isQuitting() { return A().quitting; }
bool Application::isPaused() { return A().paused; }
bool Application::isFocused() { return A().focused; }
// Clears just the four run flags; listeners, cached paths and the headless setting survive.
void Application::ResetState() {
    A().quitRequested = false;
    A().quitting = false;
    A().paused = false;
    A().focused = true;
}
Event<bool>& Application::onPause() { return A().pause; }
Event<bool>& Application::onFocus() { return A().focus; }
Event<>& Application::onQuit() { return A().quit; }

std::string Application::persistentDataFolder() {
    auto& a = A();
    if (a.dataPath.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        fs::path base;
        // A variable that is set but empty counts as unset, which is why the first character is
        // tested too.
        if (xdg && *xdg)
            base = fs::path(xdg);
        else if (home && *home)
            base = fs::path(home) / ".local" / "share";
        else
            base = fs::temp_directory_path();
        a.dataPath = (base / "carts-and-coins").string();
    }
    return a.dataPath;
}

const std::string& Application::persistentDataPath() {
    auto& a = A();
    // Called for its side effect of filling a.dataPath, which is created and returned below.
    persistentDataFolder();
    std::error_code ec;
    fs::create_directories(a.dataPath, ec);
    // A failure is logged and not thrown; the caller still gets the path and must expect that
    // writes to it can fail.
    if (ec) Debug::LogError("Cannot create the data folder " + a.dataPath + ": " + ec.message());
    return a.dataPath;
}
void Application::SetPersistentDataPath(const std::string& path) { A().dataPath = path; }

const std::string& Application::contentPath() {
    auto& a = A();
    if (a.contentPath.empty()) {
        const char* env = std::getenv("CARTS_CONTENT_DIR");
        std::vector<fs::path> candidates;
        if (env && *env) candidates.emplace_back(env);
        std::string exe = ExeDir();
        if (!exe.empty()) {
            candidates.push_back(fs::path(exe) / "content");
            candidates.push_back(fs::path(exe) / ".." / "content");
            candidates.push_back(fs::path(exe) / ".." / ".." / "content");
            candidates.push_back(fs::path(exe) / ".." / "share" / "carts-and-coins" / "content");
        }
#ifdef CARTS_CONTENT_DIR_DEFAULT
        candidates.emplace_back(CARTS_CONTENT_DIR_DEFAULT);
#endif
        // The first candidate that is an existing folder wins, so the environment variable comes
        // before the places around the executable, and the built-in default comes last.
        for (auto& c : candidates) {
            std::error_code ec;
            if (fs::is_directory(c, ec)) {
                a.contentPath = fs::weakly_canonical(c, ec).string();
                break;
            }
        }
        if (a.contentPath.empty()) {
            // The relative fallback is cached as well, so the search and the error message are not
            // repeated.
            a.contentPath = "content";
            Debug::LogError("The content folder was not found; set CARTS_CONTENT_DIR.");
        }
    }
    return a.contentPath;
}
void Application::SetContentPath(const std::string& path) { A().contentPath = path; }

std::string Application::systemLanguage() {
    for (const char* var : {"CARTS_LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s(v);
        if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) continue;
        std::string lang;
        for (char ch : s) {
            // Keeps the part before the first separator, in lower case: "pt_BR.UTF-8" gives "pt"
            // and "de:en" gives "de".
            if (ch == '_' || ch == '.' || ch == '@' || ch == ':' || ch == '-') break;
            lang += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        // A shorter result is not taken as a language, and the next variable is tried.
        if (lang.size() >= 2) return lang;
    }
    return "en";
}
bool Application::isHeadless() { return A().headless; }
void Application::SetHeadless(bool headless) { A().headless = headless; }

}  // namespace Engine
