#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Rect.h"

namespace Engine {

// RGBA8 pixels, first row at the bottom (as GL samples them). The GL backend uploads it and uploads again
// whenever `version` changes.
class Texture {
public:
    enum class Filter { Point, Bilinear, Trilinear };
    enum class Format { RGBA8, Alpha8 };

    Texture(int width, int height, Format format = Format::RGBA8);

    // Reads a PNG (or anything stb_image reads); null with a logged error when it cannot.
    static std::shared_ptr<Texture> Load(const std::string& path);
    // One opaque white pixel: plain coloured quads sample it.
    static const std::shared_ptr<Texture>& White();

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    int bytesPerPixel() const { return format_ == Format::RGBA8 ? 4 : 1; }
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }
    // Call after changing pixels().
    void MarkChanged() { ++version_; }

    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    // Top-down PNG of the pixels; false with a logged error when it cannot be written.
    bool SavePng(const std::string& path) const;

    Filter filter = Filter::Trilinear;
    bool repeat = false;
    std::string name;

private:
    int width_, height_;
    Format format_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

// A region of a texture: an icon in an atlas, a UI image. `border` (left, bottom, right, top, in pixels) is
// what a sliced image keeps unscaled.
class Sprite {
public:
    Sprite() = default;
    Sprite(TexturePtr texture, Rect rect, glm::vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f,
           glm::vec4 border = {0, 0, 0, 0});
    // The whole texture.
    static std::shared_ptr<Sprite> Create(TexturePtr texture, float pixelsPerUnit = 100.f);

    const TexturePtr& texture() const { return texture_; }
    Rect rect() const { return rect_; }         // pixels in the texture
    Rect uvRect() const;                        // the same in 0..1
    glm::vec2 pivot() const { return pivot_; }  // 0..1 of the rect
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    glm::vec4 border() const { return border_; }
    glm::vec2 size() const { return {rect_.width, rect_.height}; }

    std::string name;

private:
    TexturePtr texture_;
    Rect rect_;
    glm::vec2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.f;
    glm::vec4 border_{0, 0, 0, 0};
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace Engine
