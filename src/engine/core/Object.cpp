/*
 * Gives each object its own id and a shared life cell, cleared on destruction so that a Ref reads
 * null.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace Engine {
namespace {
std::atomic<std::uint64_t> g_nextId{1};
}
Object::Object() : life_(std::make_shared<detail::Life>()), id_(g_nextId++) { life_->object = this; }
Object::Object(const Object& other)
    : name(other.name), life_(std::make_shared<detail::Life>()), id_(g_nextId++) {
    life_->object = this;
}
// Id and life cell stay, so existing Refs still hold.
Object& Object::operator=(const Object& other) {
    name = other.name;
    return *this;
}
Object::~Object() { life_->object = nullptr; }
}  // namespace Engine
