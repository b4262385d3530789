// Writes the world scenes (content/scenes/world_*.json) from the shipped catalogue, and the prefabs of the
// people and cars the worlds pool (content/Prefabs).
//   store_scenes [content-dir [out-dir]]   (defaults: the source tree's content/ and content/scenes/)
#include <cstdio>
#include <string>

#include "store_prefabs.h"
#include "store_scenes_layout.h"

int main(int argc, char** argv) {
    std::string content = argc > 1 ? argv[1] : CARTS_CONTENT_DIR_DEFAULT;
    std::string out = argc > 2 ? argv[2] : content + "/scenes";
    std::string error;
    if (!StoreScenes::WriteScenes(content, out, error)) {
        std::fprintf(stderr, "store_scenes: %s\n", error.c_str());
        return 1;
    }
    if (!StoreScenes::WritePrefabs(content, error)) {
        std::fprintf(stderr, "store_scenes: %s\n", error.c_str());
        return 1;
    }
    std::printf("store_scenes: scenes written to %s, prefabs to %s/Prefabs\n", out.c_str(), content.c_str());
    return 0;
}
