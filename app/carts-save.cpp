// carts-save: look into, back up and restore the player's saved record.
//   carts-save show [--profile-dir D]           every profile section as its JSON text (reads only; no
//                                               profile there, or a section it cannot read: status 1)
//   carts-save export FILE [--profile-dir D]    the whole record, as stored, into FILE
//   carts-save import FILE [--profile-dir D]    the record from FILE (checked first; the old one is kept
//   aside) carts-save record-decode                    record hex on stdin -> key<TAB>type<TAB>value lines,
//   by key carts-save record-encode                    such lines on stdin -> the record's hex text
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/persistence/Crypto.h"
#include "core/persistence/RecordText.h"
#include "core/persistence/SavePrefs.h"
#include "core/persistence/UserInfo.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"

namespace {

// Returns the exit status, so a caller can report and leave in one statement. Messages go to
// stderr and keep stdout for data.
int Fail(const std::string& message) {
    std::cerr << "carts-save: " << message << "\n";
    return 1;
}

int Usage() {
    return Fail(
        "usage: carts-save show | export FILE | import FILE | record-decode | record-encode  [--profile-dir "
        "DIR]");
}

// Reads up to the end of input; with nothing piped in, the result is an empty string.
std::string ReadStdin() {
    std::ostringstream ss;
    ss << std::cin.rdbuf();
    return ss.str();
}

// Binary mode keeps the bytes as they are on disk. An empty file is read successfully as an empty
// string.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Export ends its file with a newline that is not part of the stored record; this takes it off
// again on import. Blanks at the front are left in place.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Reads only: the profile is opened read-only and nothing is copied aside or saved.
int Show() {
    // main must have run OpenForReading before this, so that Init finds the store opened
    // read-only.
    Data::SavePrefs::Init();
    // A record that is unreadable as a whole ends the command here; single unreadable sections are
    // handled below and do not hide the others.
    if (!Data::SavePrefs::UnreadableRecord().empty())
        return Fail("the saved record cannot be read: " + Data::SavePrefs::UnreadableRecord());
    Data::UserInfo user;
    user.LoadLocal();
    for (Data::StoredInfo* s : user.Infos)
        if (std::find(user.UnreadableSections().begin(), user.UnreadableSections().end(), s->Key()) ==
            user.UnreadableSections().end())
            std::cout << s->Key() << "\t" << s->SerializedData() << "\n";
    // The readable sections are already on stdout by now, so a status of 1 can come with partial
    // output.
    if (user.UnreadableSections().empty()) return 0;
    std::string names;
    // Puts the separator before each name but the first: two keys A and B give "A, B".
    for (const std::string& key : user.UnreadableSections()) names += (names.empty() ? "" : ", ") + key;
    return Fail("these sections cannot be read (another save key, or damaged): " + names);
}

// A profile folder holds its store; inspecting a folder without one must not make it look reset.
int OpenForReading() {
    namespace fs = std::filesystem;
    // Returns 0 to go on, or the exit status after the reason has been printed. The folder and the
    // store file are tested before the open so each case gets its own message. With an error_code
    // the tests do not throw, and a path that cannot be examined counts as absent.
    const fs::path folder = Engine::Application::persistentDataFolder();
    const fs::path store = folder / "prefs.sqlite3";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return Fail("there is no profile folder " + folder.string());
    if (!fs::exists(store, ec)) return Fail("there is no profile in " + folder.string() + " (no prefs.sqlite3)");
    if (!Engine::Preferences::OpenReadOnly(store.string()))
        return Fail("the profile in " + folder.string() + " cannot be read");
    // The preferences store and the SavePrefs layer above it are each told separately to stay
    // read-only.
    Data::SavePrefs::SetReadOnly(true);
    return 0;
}

int Export(const std::string& file) {
    const std::string key = Data::SavePrefs::Settings().StoreKey;
    // This check comes before the output file is opened: opening truncates, and a missing record
    // would otherwise empty an earlier export.
    if (!Engine::Preferences::HasKey(key))
        return Fail("there is no saved record in " + Engine::Preferences::FilePath());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << Engine::Preferences::GetString(key) << "\n";
    // Small writes can sit in the stream's buffer; flushing before the test brings a full disk to
    // light while it can still be reported.
    out.flush();
    if (!out) return Fail("cannot write " + file);
    return 0;
}

int Import(const std::string& file) {
    std::string text;
    if (!ReadFile(file, text)) return Fail("cannot read " + file);
    text = Trimmed(text);
    try {
        // The parsed dictionary is thrown away; the call is made for its exceptions. Text that is
        // not hex or not a readable record stops here, before the store is touched.
        Data::Nrbf::ReadDictionary(Data::Crypto::ConvertFromHex(text));
    } catch (const std::exception& e) {
        return Fail(file + " is not a saved record: " + e.what());
    }
    const std::string key = Data::SavePrefs::Settings().StoreKey;
    if (Engine::Preferences::HasKey(key)) {
        // The record being replaced stays next to the profile.
        auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
        // The name carries the Unix time in seconds: a key K replaced at 1700000000 is kept as
        // K.before-import-1700000000.txt.
        std::filesystem::path aside = std::filesystem::path(Engine::Application::persistentDataPath()) /
                                      (key + ".before-import-" + std::to_string(stamp) + ".txt");
        std::ofstream out(aside, std::ios::binary);
        out << Engine::Preferences::GetString(key);
        out.flush();
        // The copy must be on its way to disk before SetString replaces the record, so a failure
        // here returns with the store unchanged.
        if (!out)
            return Fail("cannot keep the current record aside in " + aside.string() + "; nothing imported");
        std::cerr << "carts-save: the previous record was kept in " << aside.string() << "\n";
    }
    // SetString alone does not finish the import: Save's result decides whether it counts as done.
    Engine::Preferences::SetString(key, text);
    if (!Engine::Preferences::Save()) return Fail("the record could not be written");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string profileDir;
    // Takes --profile-dir out wherever it stands, before or after the command, and keeps the
    // remaining arguments in order, so args[0] is the command and args[1] its file.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--profile-dir") {
            if (++i == argc) return Usage();
            profileDir = argv[i];
        } else if (a.rfind("--profile-dir=", 0) == 0) {
            // 14 is the length of "--profile-dir=" with the equals sign. Nothing after the sign
            // leaves the default folder in use.
            profileDir = a.substr(14);
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return Usage();
    const std::string& command = args[0];

    // These two convert text between stdin and stdout and return before any profile is opened.
    if (command == "record-decode" || command == "record-encode") {
        if (args.size() != 1) return Usage();
        Engine::Debug::SetStderrEnabled(false);
        try {
            std::string input = ReadStdin();
            if (command == "record-decode")
                std::cout << Data::RecordText::Decode(input);
            else
                std::cout << Data::RecordText::Encode(input) << "\n";
        } catch (const std::exception& e) {
            return Fail(std::string("malformed input: ") + e.what());
        }
        return 0;
    }

    const bool reading = command == "show" || command == "export";
    if (!profileDir.empty()) {
        std::error_code ec;
        // Only the writing command may create the folder; a mistyped path given to show or export
        // has to stay absent so that OpenForReading can report it.
        if (!reading) std::filesystem::create_directories(profileDir, ec);
        Engine::Application::SetPersistentDataPath(profileDir);
    }
    Engine::Debug::SetStderrLevel(Engine::LogLevel::Warning);
    // The argument count is checked before the profile, so a malformed command gets the usage text
    // and not a complaint about the folder.
    if (reading && args.size() == (command == "show" ? 1u : 2u))
        if (int failed = OpenForReading()) return failed;
    try {
        if (command == "show" && args.size() == 1) return Show();
        if (command == "export" && args.size() == 2) return Export(args[1]);
        if (command == "import" && args.size() == 2) return Import(args[1]);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    // Reached by an unknown command or a wrong number of arguments, since each valid form has
    // returned above.
    return Usage();
}
