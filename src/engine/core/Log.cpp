#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace Engine {
namespace {
struct LogState {
    std::mutex mutex;
    std::ofstream file;
    LogLevel stderrLevel = LogLevel::Log;
    bool stderrEnabled = true;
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
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file.is_open()) {
        s.file << Prefix(level) << text << '\n';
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
LogCapture::~LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}
std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}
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
