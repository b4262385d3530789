#pragma once
// A real window for the tests that look at what is drawn.
#include <stdlib.h>

#include <string>

#include "engine/platform/Desktop.h"

namespace TestSupport {

// An offscreen window of `width` x `height` points that draws as fast as it can, its icon atlas cached in
// `cacheDir`; false when no GL context can be made on this machine.
inline bool OpenTestWindow(const std::string& cacheDir, int width = 540, int height = 960) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Engine::Desktop::Options options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    options.targetFrameRate = -1;
    options.cacheDir = cacheDir;
    return Engine::Desktop::Open(options);
}

}  // namespace TestSupport
