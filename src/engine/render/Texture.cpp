#include "engine/render/Texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>

#include "engine/core/Log.h"

namespace Engine {

namespace {
std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
}  // namespace

Texture::Texture(int width, int height, Format format)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format), id_(NextTextureId()) {
    pixels_.assign(size_t(width_) * size_t(height_) * size_t(bytesPerPixel()), 0);
}

TexturePtr Texture::Load(const std::string& path) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    stbi_set_flip_vertically_on_load(0);
    if (!data) {
        Debug::LogError("Texture cannot be loaded: " + path + " (" +
                        (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")");
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h);
    std::copy(data, data + size_t(w) * size_t(h) * 4, tex->pixels_.begin());
    stbi_image_free(data);
    tex->name = path;
    return tex;
}

void Texture::ReleasePixels() const {
    if (!restore || pixels_.empty()) return;
    std::vector<std::uint8_t>().swap(pixels_);
}

bool Texture::RestorePixels() const {
    if (!pixels_.empty()) return true;
    const size_t bytes = size_t(width_) * size_t(height_) * size_t(bytesPerPixel());
    if (restore && restore(pixels_) && pixels_.size() == bytes) return true;
    if (restore) Debug::LogError("Texture pixels cannot be made again: " + name);
    pixels_.assign(bytes, 0);
    return false;
}

const TexturePtr& Texture::White() {
    static TexturePtr white = [] {
        auto t = std::make_shared<Texture>(4, 4);
        std::fill(t->pixels_.begin(), t->pixels_.end(), 255);
        t->filter = Filter::Point;
        t->name = "white";
        return t;
    }();
    return white;
}

void Texture::GrowHeight(int height) {
    if (height <= height_) return;
    RestorePixels();
    height_ = height;
    pixels_.resize(size_t(width_) * size_t(height_) * size_t(bytesPerPixel()), 0);
    MarkChanged();
}

void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    RestorePixels();
    size_t i = (size_t(y) * size_t(width_) + size_t(x)) * size_t(bytesPerPixel());
    if (format_ == Format::Alpha8) {
        pixels_[i] = std::uint8_t(std::clamp(c.a, 0.f, 1.f) * 255.f + 0.5f);
        return;
    }
    std::uint32_t v = Colors::ToRGBA8(c);
    for (int k = 0; k < 4; ++k) pixels_[i + size_t(k)] = std::uint8_t(v >> (8 * k));
}

Color Texture::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    RestorePixels();
    size_t i = (size_t(y) * size_t(width_) + size_t(x)) * size_t(bytesPerPixel());
    if (format_ == Format::Alpha8) return {1, 1, 1, pixels_[i] / 255.f};
    return {pixels_[i] / 255.f, pixels_[i + 1] / 255.f, pixels_[i + 2] / 255.f, pixels_[i + 3] / 255.f};
}

bool Texture::SavePng(const std::string& path) const {
    RestorePixels();
    int bpp = bytesPerPixel();
    size_t stride = size_t(width_) * size_t(bpp);
    stbi_flip_vertically_on_write(1);
    int ok = stbi_write_png(path.c_str(), width_, height_, bpp, pixels_.data(), int(stride));
    stbi_flip_vertically_on_write(0);
    if (!ok) Debug::LogError("PNG cannot be written: " + path);
    return ok != 0;
}

Sprite::Sprite(TexturePtr texture, Rect rect, glm::vec2 pivot, float pixelsPerUnit, glm::vec4 border)
    : texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100.f),
      border_(border) {}

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, float pixelsPerUnit) {
    if (!texture) return nullptr;
    Rect r{0, 0, float(texture->width()), float(texture->height())};
    auto s = std::make_shared<Sprite>(texture, r, glm::vec2(0.5f), pixelsPerUnit);
    s->name = texture->name;
    return s;
}

Rect Sprite::uvRect() const {
    if (!texture_) return {0, 0, 1, 1};
    float w = float(texture_->width()), h = float(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

}  // namespace Engine
