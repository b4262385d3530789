#pragma once
#include <glm/glm.hpp>

namespace Engine {

// A half-line from `origin` along the unit vector `direction`.
struct Ray {
    glm::vec3 origin{0, 0, 0};
    glm::vec3 direction{0, 0, 1};

    Ray() = default;
    Ray(const glm::vec3& o, const glm::vec3& d) : origin(o) {
        float len = glm::length(d);
        direction = len > 0 ? d / len : glm::vec3(0, 0, 1);
    }
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Engine
