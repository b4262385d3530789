/*
 * Sends each log line to stderr, to an optional file and to every registered LogCapture, all
 * through Debug::Write. One process-wide state holds these sinks behind its mutex, and each
 * capture guards its own lines with a second one. Write takes the state mutex first and the
 * capture's after it; new code must keep that order.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Engine {
namespace {
struct LogState {
    std::mutex mutex;
    std::ofstream file;
    LogLevel stderrLevel = LogLevel::Log;
    bool stderrEnabled = true;
    // Non-owning: each LogCapture adds itself when constructed and removes itself when destroyed.
    std::vector<LogCapture*> captures;
};
LogState& State() {
    static LogState* state = new LogState();  // outlives static destructors that still log
    return *state;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
        default: return "";
    }
}
}  // namespace

namespace Debug {
void Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.stderrEnabled && level >= s.stderrLevel) {
        // A string_view need not end in a null character, so its length is passed along.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file.is_open()) {
        s.file << Prefix(level) << text << '\n';
        // Flushing per line keeps what was already logged in the file if the process dies later.
        s.file.flush();
    }
    for (LogCapture* c : s.captures) {
        std::lock_guard clock(c->mutex_);
        c->lines_.push_back({level, std::string(text)});
    }
}
void Log(std::string_view text) { Write(LogLevel::Log, text); }
void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void LogError(std::string_view text) { Write(LogLevel::Error, text); }

void SetLogFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}
void StartLogFile(const std::string& path, int previousRuns) {
    namespace fs = std::filesystem;
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return;
    std::error_code ec;
    auto numbered = [&](int n) { return path + "." + std::to_string(n); };
    // Shifts from the oldest down so that no rename lands on a log still to be moved. With
    // previousRuns 3, path.3 is removed, path.2 becomes path.3, path.1 becomes path.2 and path
    // becomes path.1; with 0, path itself is removed. Errors land in ec instead of being thrown.
    fs::remove(previousRuns > 0 ? numbered(previousRuns) : path, ec);
    for (int n = previousRuns - 1; n >= 1; --n)
        if (fs::exists(numbered(n), ec)) fs::rename(numbered(n), numbered(n + 1), ec);
    if (previousRuns > 0 && fs::exists(path, ec)) fs::rename(path, numbered(1), ec);
    // Where a step could not move (a read-only folder), the run still logs: appended, as before.
    s.file.open(path, std::ios::app);
}
void SetStderrLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().stderrLevel = level;
}
void SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().stderrEnabled = enabled;
}
}  // namespace Debug

LogCapture::LogCapture() {
    std::lock_guard lock(State().mutex);
    State().captures.push_back(this);
}
// Takes the state mutex, so a Write in progress finishes before this capture leaves the list and
// its lines are freed.
LogCapture::~LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}
std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}
// Relies on the order of LogLevel: asking for Warning returns warnings and errors.
std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.level >= level) out.push_back(l.text);
    return out;
}
bool LogCapture::Contains(std::string_view needle, LogLevel level) const { return Count(needle, level) > 0; }
size_t LogCapture::Count(std::string_view needle, LogLevel level) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (auto& l : lines_)
        if (l.level >= level && l.text.find(needle) != std::string::npos) ++n;
    return n;
}
void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}
}  // namespace Engine
