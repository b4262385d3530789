#include "engine/render/Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

namespace {
std::map<std::string, SpritePtr>& Table() {
    static std::map<std::string, SpritePtr> table;
    return table;
}

// Signed distance to a rounded rectangle of half size (hx, hy) and corner radius r, centred at 0.
float RoundedBoxDistance(float x, float y, float hx, float hy, float r) {
    float qx = std::abs(x) - (hx - r), qy = std::abs(y) - (hy - r);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}
}  // namespace

void Sprites::Register(const std::string& name, SpritePtr sprite) {
    if (sprite && sprite->name.empty()) sprite->name = name;
    Table()[name] = std::move(sprite);
}
SpritePtr Sprites::Find(const std::string& name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : it->second;
}
std::vector<std::string> Sprites::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Table()) out.push_back(k);
    return out;
}
void Sprites::Clear() {
    Table().clear();
}

namespace {
struct Builtin {
    std::string name;
    Rect rect;
    glm::vec4 border;
};

// Draws the built-in shapes into a new texture and names their cells.
TexturePtr DrawBuiltins(std::vector<Builtin>& cells) {
    const int size = 512;
    auto tex = std::make_shared<Texture>(size, size);
    tex->name = "ui-builtins";
    tex->filter = Texture::Filter::Bilinear;
    // Each shape: a cell of the texture filled by a coverage/colour function of the cell's pixel centre.
    struct Shape {
        std::string name;
        int x, y, w, h;
        glm::vec4 border;
        std::function<Color(float, float)> pixel;  // local pixel centre → colour (straight alpha)
    };
    auto coverage = [](float d) { return std::clamp(0.5f - d, 0.f, 1.f); };
    std::vector<Shape> shapes = {
        {"ui/rounded",
         0,
         0,
         96,
         96,
         {32, 32, 32, 32},
         [&](float x, float y) {
             return Color(1, 1, 1, coverage(RoundedBoxDistance(x - 48, y - 48, 48, 48, 30)));
         }},
        {"ui/rounded_small",
         100,
         0,
         48,
         48,
         {16, 16, 16, 16},
         [&](float x, float y) {
             return Color(1, 1, 1, coverage(RoundedBoxDistance(x - 24, y - 24, 24, 24, 14)));
         }},
        {"ui/pill",
         152,
         0,
         128,
         64,
         {32, 32, 32, 32},
         [&](float x, float y) {
             return Color(1, 1, 1, coverage(RoundedBoxDistance(x - 64, y - 32, 64, 32, 32)));
         }},
        {"ui/circle",
         284,
         0,
         128,
         128,
         {0, 0, 0, 0},
         [&](float x, float y) { return Color(1, 1, 1, coverage(std::hypot(x - 64, y - 64) - 63)); }},
        {"ui/ring",
         0,
         132,
         128,
         128,
         {0, 0, 0, 0},
         [&](float x, float y) {
             float d = std::abs(std::hypot(x - 64, y - 64) - 56) - 7;
             return Color(1, 1, 1, coverage(d));
         }},
        {"ui/shadow",
         132,
         132,
         128,
         128,
         {56, 56, 56, 56},
         [&](float x, float y) {
             float d = RoundedBoxDistance(x - 64, y - 64, 40, 40, 24);
             float a = std::clamp(1.f - (d + 4.f) / 28.f, 0.f, 1.f);
             return Color(0, 0, 0, a * a * 0.5f);
         }},
        {"ui/glossy",
         264,
         132,
         96,
         96,
         {32, 32, 32, 32},
         [&](float x, float y) {
             float a = coverage(RoundedBoxDistance(x - 48, y - 48, 48, 48, 30));
             float t = y / 96.f;  // 0 at the bottom
             float shade = 0.82f + 0.18f * t + (y > 56 && y < 80 ? 0.06f : 0.f);
             float rim = RoundedBoxDistance(x - 48, y - 48, 48, 48, 30) > -6 && y < 20 ? 0.75f : 1.f;
             float v = std::min(1.f, shade * rim);
             return Color(v, v, v, a);
         }},
        {"fx/blob",
         0,
         264,
         128,
         128,
         {0, 0, 0, 0},
         [&](float x, float y) {
             float d = std::hypot(x - 64, y - 64) / 64.f;
             float a = std::clamp(1.f - d, 0.f, 1.f);
             return Color(0, 0, 0, a * a * (3 - 2 * a));
         }},
        {"ui/white", 364, 132, 8, 8, {2, 2, 2, 2}, [](float, float) { return Color(1, 1, 1, 1); }},
    };
    for (auto& s : shapes) {
        for (int j = 0; j < s.h; ++j)
            for (int i = 0; i < s.w; ++i)
                tex->SetPixel(s.x + i, s.y + j, s.pixel(float(i) + 0.5f, float(j) + 0.5f));
    }
    // Transparent pixels take the colour of the shape so filtering does not darken edges.
    for (auto& s : shapes) {
        Color edge = s.pixel(float(s.w) * 0.5f, float(s.h) * 0.5f);
        for (int j = 0; j < s.h; ++j)
            for (int i = 0; i < s.w; ++i) {
                Color c = tex->GetPixel(s.x + i, s.y + j);
                if (c.a == 0) tex->SetPixel(s.x + i, s.y + j, Color(edge.r, edge.g, edge.b, 0));
            }
    }
    // A one-pixel ring repeating each cell's edge: bilinear filtering at a cell's border reads half a texel
    // past it, and a stretched small cell (a full-screen "ui/white" dim) would fade out over tens of pixels.
    // The cells stand 4 pixels apart, so the rings never touch.
    for (auto& s : shapes) {
        for (int j = -1; j <= s.h; ++j)
            for (int i = -1; i <= s.w; ++i) {
                if (i >= 0 && i < s.w && j >= 0 && j < s.h) continue;
                const int x = s.x + i, y = s.y + j;
                if (x < 0 || y < 0 || x >= size || y >= size) continue;
                tex->SetPixel(
                    x, y, tex->GetPixel(s.x + std::clamp(i, 0, s.w - 1), s.y + std::clamp(j, 0, s.h - 1)));
            }
    }
    tex->MarkChanged();
    for (auto& s : shapes)
        cells.push_back({s.name, Rect(float(s.x), float(s.y), float(s.w), float(s.h)), s.border});
    return tex;
}
}  // namespace

void Sprites::InstallBuiltins() {
    if (Find("ui/rounded")) return;
    std::vector<Builtin> cells;
    TexturePtr tex = DrawBuiltins(cells);
    // The shapes are drawn again whenever a CPU copy is wanted, so the driver's copy is the only one.
    tex->releaseAfterUpload = true;
    tex->restore = [](std::vector<std::uint8_t>& pixels) {
        std::vector<Builtin> unused;
        pixels = std::move(DrawBuiltins(unused)->pixels());
        return true;
    };
    for (auto& c : cells)
        Register(c.name, std::make_shared<Sprite>(tex, c.rect, glm::vec2(0.5f), 100.f, c.border));
}

}  // namespace Engine
