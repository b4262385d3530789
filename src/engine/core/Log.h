#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Log = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The engine log: stderr, plus a file once the profile folder is known.
namespace Debug {
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Appends every line to this file (created if missing); empty path closes it.
void SetLogFile(const std::string& path);
// A run's own log: the earlier runs' logs move one step back (path.1 the last run, up to path.<previousRuns>,
// older ones are dropped), then every line goes to a fresh `path`. Keeps the folder's size bounded
// however often the game starts.
void StartLogFile(const std::string& path, int previousRuns);
// Lines below this level are not printed on stderr (they still reach the file and captures).
void SetStderrLevel(LogLevel level);
void SetStderrEnabled(bool enabled);
}  // namespace Debug

// Collects the log lines written while it lives (tests assert on the game's own texts).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Lines of at least this level, in order.
    std::vector<std::string> Texts(LogLevel level = LogLevel::Log) const;
    bool Contains(std::string_view needle, LogLevel level = LogLevel::Log) const;
    size_t Count(std::string_view needle, LogLevel level = LogLevel::Log) const;
    void Clear();

private:
    friend void Debug::Write(LogLevel, std::string_view);
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace Engine
