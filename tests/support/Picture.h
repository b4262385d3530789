#pragma once
// A screenshot read back for comparing regions of two pictures (the tests that look at the drawn store).
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Color.h"

namespace TestSupport {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool Load(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
        if (!data) return false;
        rgba.assign(data, data + std::size_t(width) * std::size_t(height) * 4);
        stbi_image_free(data);
        return true;
    }
    // The colour of a screen pixel (origin bottom-left; the PNG's rows run top-down).
    Engine::Color At(int x, int y) const {
        const std::size_t i = (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4;
        return {rgba[i] / 255.f, rgba[i + 1] / 255.f, rgba[i + 2] / 255.f, 1};
    }
    // Pixels of a screen box (origin bottom-left) that differ from `other` by more than a little.
    int Differing(const Picture& other, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                const std::size_t i = (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4;
                int d = 0;
                for (int c = 0; c < 3; ++c) d += std::abs(int(rgba[i + c]) - int(other.rgba[i + c]));
                n += d > 24 ? 1 : 0;
            }
        return n;
    }
};

}  // namespace TestSupport
