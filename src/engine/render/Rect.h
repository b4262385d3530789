/*
 * Stores a region as corner plus size and derives the far edges and centre on each call, so they
 * follow any change to the fields.
 */
#pragma once
#include <glm/glm.hpp>

namespace Engine {

// An axis-aligned rectangle: position of its minimum corner and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Minimum edges are inside, maximum edges outside: {0, 0, 1, 1} holds (0, 0) but not (1, 0.5),
    // and a zero or negative size holds nothing.
    constexpr bool Contains(glm::vec2 p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
    // Compares the four floats exactly, without tolerance.
    constexpr bool operator==(const Rect& o) const = default;
};

}  // namespace Engine
