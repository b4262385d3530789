#pragma once
#include <string>

namespace Engine {

// The engine's key-value preference storage (ints, floats, texts). Changes live in memory until Save();
// Save writes them in one transaction, so a crash at any moment leaves the previous save readable.
// Kept in SQLite at <persistentDataPath>/prefs.sqlite3, opened on first use unless Open was called. At
// process exit the file is closed, its write-ahead log folded in: a clean exit leaves no -wal or -shm.
// A value read as another type than it was stored gives the default (a float key read with GetInt).
class Preferences {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes pending changes; false (with a logged error) when the disk refused them.
    static bool Save();

    // Opens the storage at this file (default: <persistentDataPath>/prefs.sqlite3). A damaged file is
    // moved aside to "<file>.damaged-<yyyymmdd-hhmmss>" (with a warning naming where) and a fresh one
    // started. When the file cannot be opened at all, values live in memory only and Save returns false.
    // Unsaved changes of a previously open file are dropped (with a warning).
    static void Open(const std::string& file = "");
    // Opens an existing file for reading only (inspection tools): nothing is created, moved or written,
    // Save refuses. False (with the reason in the log) when the file is missing, damaged or unreadable;
    // values then stay empty.
    static bool OpenReadOnly(const std::string& file);
    // Forgets the open file without saving (tests, profile switches).
    static void Close();
    static std::string FilePath();
};

}  // namespace Engine
