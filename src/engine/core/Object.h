#pragma once
#include <memory>
#include <string>

namespace Engine {

class Object;
namespace detail {
struct Life {
    Object* object = nullptr;
};
}  // namespace detail

// Base of game objects and components. Ref<T> tells whether the object still exists.
class Object {
public:
    Object();
    Object(const Object& other);
    Object& operator=(const Object& other);
    virtual ~Object();

    std::string name;

    std::uint64_t InstanceId() const { return id_; }
    // True once Destroy was called (the object goes at the end of the frame).
    bool IsDestroying() const { return destroying_; }

    const std::shared_ptr<detail::Life>& LifeCell() const { return life_; }

protected:
    bool destroying_ = false;
    friend class GameObject;
    friend class Loop;

private:
    std::shared_ptr<detail::Life> life_;
    std::uint64_t id_;
};

// A non-owning reference that turns null when the object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : life_(p ? p->LifeCell() : nullptr), ptr_(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const { return life_ && life_->object ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        life_.reset();
        ptr_ = nullptr;
    }

private:
    std::shared_ptr<detail::Life> life_;
    T* ptr_ = nullptr;
};

}  // namespace Engine
