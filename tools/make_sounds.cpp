// Writes the game's own sounds into content/sounds/ (or the folder given):
//     make_sounds [folder]
// The WAVs are committed; the services_sound tests check that they match these recipes.
#include "make_sounds.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
#ifdef CARTS_SOURCE_DIR
    fs::path folder = fs::path(CARTS_SOURCE_DIR) / "content" / "sounds";
#else
    fs::path folder = "content/sounds";
#endif
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::fprintf(stderr, "usage: make_sounds [folder]\n");
        return 2;
    }
    if (argc == 2) folder = argv[1];
    std::error_code ec;
    fs::create_directories(folder, ec);
    int failures = 0;
    for (const auto& clip : Tools::MakeGameSounds()) {
        const fs::path file = folder / (clip->name + ".wav");
        if (clip->SaveWav(file.string())) {
            std::printf("%s  %.2f s\n", file.string().c_str(), clip->length());
        } else {
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
