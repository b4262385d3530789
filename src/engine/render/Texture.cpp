/*
 * Keeps a texture's pixels in memory, shrinks them and cuts sprites out of them. ReleasePixels may
 * drop the bytes when a `restore` callback can make them again, so the methods that read or edit
 * them call RestorePixels first. Row 0 is the bottom of the image, hence the flips around reading
 * and writing image files. UploadSize picks a possibly smaller size, and ResampleRGBA8 can produce
 * bytes for it.
 */
#include "engine/render/Texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Log.h"

namespace Engine {

namespace {
// Counts from 1, so 0 is not handed out; the atomic keeps ids distinct across threads.
std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
}  // namespace

// Sides below 1 become 1, so a new buffer is never empty: an empty one means released.
Texture::Texture(int width, int height, Format format)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format), id_(NextTextureId()) {
    pixels_.assign(size_t(width_) * size_t(height_) * size_t(bytesPerPixel()), 0);
}

TexturePtr Texture::Load(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // The flip flag is global to stb, so it is put back at once for other image loads.
    stbi_set_flip_vertically_on_load(1);
    // The final 4 asks for four channels whatever the file holds; the copy below counts on it.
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
    // Swapping with an empty vector frees the memory, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(pixels_);
}

// On failure the buffer is filled with zeros at full size, so callers can still index it. It then
// counts as present, and later calls return true until it is released again.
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
    // Must run before height_ changes, because RestorePixels checks the byte count against it.
    // Rows added at the end leave the old ones in place.
    RestorePixels();
    height_ = height;
    pixels_.resize(size_t(width_) * size_t(height_) * size_t(bytesPerPixel()), 0);
    MarkChanged();
}

// Points outside are ignored. MarkChanged is left to the caller, once after a batch of writes.
void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    RestorePixels();
    size_t i = (size_t(y) * size_t(width_) + size_t(x)) * size_t(bytesPerPixel());
    if (format_ == Format::Alpha8) {
        pixels_[i] = std::uint8_t(std::clamp(c.a, 0.f, 1.f) * 255.f + 0.5f);
        return;
    }
    std::uint32_t v = Colors::ToRGBA8(c);
    // The lowest byte goes first, where GetPixel reads red.
    for (int k = 0; k < 4; ++k) pixels_[i + size_t(k)] = std::uint8_t(v >> (8 * k));
}

// Unlike SetPixel, clamps to the nearest edge: (-1, 5) reads (0, 5).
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

// With smallCopyBelow 720, smallCopyScale 0.5 and a 540 pixel screen side, 1024x512 becomes
// 512x256. The scale never enlarges, and a side never falls below 1.
glm::ivec2 Texture::UploadSize(int screenMinSide) const {
    if (smallCopyBelow <= 0 || screenMinSide >= smallCopyBelow || format_ != Format::RGBA8) return {width_, height_};
    const float s = std::clamp(smallCopyScale, 0.05f, 1.f);
    return {std::max(1, int(std::lround(float(width_) * s))), std::max(1, int(std::lround(float(height_) * s)))};
}

namespace {
// For each target pixel along one axis: the source pixels it covers and how much of each.
struct Span {
    int first = 0;
    std::vector<float> weights;
};
// Going from 5 to 2 the step is 2.5: the first target pixel takes weights 1, 1, 0.5 from source 0,
// the second 0.5, 1, 1 from source 2.
std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(size_t(std::max(to, 0)));
    const double step = double(from) / double(to);
    for (int i = 0; i < to; ++i) {
        const double a = i * step, b = (i + 1) * step;
        Span& s = spans[size_t(i)];
        s.first = int(a);
        // The `k < from` test stops rounding in b from reaching past the last source pixel.
        for (int k = s.first; k < from && k < b; ++k) {
            const double w = std::min(b, double(k + 1)) - std::max(a, double(k));
            if (w > 0) s.weights.push_back(float(w));
        }
    }
    return spans;
}
}  // namespace

std::vector<std::uint8_t> ResampleRGBA8(const std::vector<std::uint8_t>& src, int w, int h, int nw, int nh) {
    std::vector<std::uint8_t> out(size_t(std::max(nw, 0)) * size_t(std::max(nh, 0)) * 4, 0);
    // Bad sizes or a short source give zeros instead of reading past the end.
    if (w <= 0 || h <= 0 || nw <= 0 || nh <= 0 || src.size() < size_t(w) * size_t(h) * 4) return out;
    const auto xs = Spans(w, nw), ys = Spans(h, nh);
    for (int y = 0; y < nh; ++y) {
        const Span& sy = ys[size_t(y)];
        for (int x = 0; x < nw; ++x) {
            const Span& sx = xs[size_t(x)];
            // Colours weighted by alpha: a transparent neighbour must not darken an edge.
            float rgb[3] = {0, 0, 0}, alpha = 0, area = 0, plain[3] = {0, 0, 0};
            for (size_t j = 0; j < sy.weights.size(); ++j)
                for (size_t i = 0; i < sx.weights.size(); ++i) {
                    const float wt = sy.weights[j] * sx.weights[i];
                    const std::uint8_t* p =
                        &src[((size_t(sy.first) + j) * size_t(w) + size_t(sx.first) + i) * 4];
                    const float a = p[3] * wt;
                    for (int c = 0; c < 3; ++c) {
                        // Opaque red merged equally with clear black stays red 255 with alpha 128;
                        // the plain average would darken it to 128.
                        rgb[c] += p[c] * a;
                        plain[c] += p[c] * wt;
                    }
                    alpha += a;
                    area += wt;
                }
            std::uint8_t* o = &out[(size_t(y) * size_t(nw) + size_t(x)) * 4];
            // With no alpha at all the plain average is used, which avoids dividing by zero and
            // keeps the hidden colour.
            for (int c = 0; c < 3; ++c)
                o[c] = std::uint8_t(std::lround(std::clamp(alpha > 0 ? rgb[c] / alpha : plain[c] / area, 0.f, 255.f)));
            o[3] = std::uint8_t(std::lround(std::clamp(alpha / area, 0.f, 255.f)));
        }
    }
    return out;
}

// A pixelsPerUnit of zero or less becomes 100.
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

// Worked out on each call, so it follows a texture whose height has grown. In a 512 wide texture,
// x 284 and width 128 give 0.555 and 0.25.
Rect Sprite::uvRect() const {
    if (!texture_) return {0, 0, 1, 1};
    float w = float(texture_->width()), h = float(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

}  // namespace Engine
