#pragma once
#include <cstdint>
#include <functional>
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
    // The CPU copy; given back pixels are made again first (see releaseAfterUpload).
    std::vector<std::uint8_t>& pixels() {
        RestorePixels();
        return pixels_;
    }
    const std::vector<std::uint8_t>& pixels() const {
        RestorePixels();
        return pixels_;
    }
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }
    // Call after changing pixels().
    void MarkChanged() { ++version_; }

    // Adds transparent rows at the top (the same id, so the renderer uploads it again in place).
    void GrowHeight(int height);

    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    // Top-down PNG of the pixels; false with a logged error when it cannot be written.
    bool SavePng(const std::string& path) const;

    // A texture that never changes need not keep its CPU copy once the renderer holds it: with `restore`
    // set (it fills `pixels` again, rows bottom-up, for a new context or a reader) the renderer gives
    // the copy back after uploading.
    bool releaseAfterUpload = false;
    std::function<bool(std::vector<std::uint8_t>& pixels)> restore;
    bool holdsPixels() const { return !pixels_.empty(); }
    // Gives the CPU copy back when it can be made again; a no-op otherwise.
    void ReleasePixels() const;

    // A UI picture that a small window never shows at full size: while the window's shorter side is
    // under `smallCopyBelow` pixels the driver holds a copy scaled by `smallCopyScale` (area-averaged,
    // the same UVs, so sprites and layouts do not change). 0 keeps the full size everywhere.
    int smallCopyBelow = 0;
    float smallCopyScale = 0.75f;
    // The size of the driver's copy on a window whose shorter side is `screenMinSide` pixels.
    glm::ivec2 UploadSize(int screenMinSide) const;

    Filter filter = Filter::Trilinear;
    bool repeat = false;
    std::string name;

private:
    // Refills a given-back copy; false (and transparent pixels) when it cannot.
    bool RestorePixels() const;

    int width_, height_;
    Format format_;
    mutable std::vector<std::uint8_t> pixels_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

// RGBA8 pixels of w x h resampled to nw x nh by area averaging; colours are weighted by alpha, so
// transparent neighbours do not darken the edges.
std::vector<std::uint8_t> ResampleRGBA8(const std::vector<std::uint8_t>& src, int w, int h, int nw, int nh);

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
