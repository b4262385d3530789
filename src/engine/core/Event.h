/*
 * Keeps an ordered list of callbacks that stays usable while it is being called. Removal only
 * empties a slot, and the list is compacted when the outermost Invoke has returned, so the indices
 * of running calls stay valid. Subscription wraps an id and its event into one owner that
 * unsubscribes on destruction.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

using ListenerId = std::uint64_t;

// Listeners are called synchronously in subscription order. A listener may remove itself or any other
// during a call; listeners added during a call are first called on the next one.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Ids start at 1 and are not reused, so 0 never matches a listener and a stale id cannot
    // remove a newer one.
    ListenerId Add(Handler handler) {
        ListenerId id = ++nextId_;
        listeners_.push_back({id, std::move(handler)});
        return id;
    }
    ListenerId operator+=(Handler handler) { return Add(std::move(handler)); }

    bool Remove(ListenerId id) {
        for (auto& l : listeners_) {
            if (l.id == id && l.handler) {
                l.handler = nullptr;
                dirty_ = true;
                if (depth_ == 0) Compact();
                return true;
            }
        }
        return false;
    }
    void operator-=(ListenerId id) { Remove(id); }

    void Invoke(Args... args) {
        ++depth_;
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count; ++i) {
            if (listeners_[i].handler) {
                // The copy also keeps the callable alive if the listener removes itself or an Add
                // reallocates the list.
                Handler h = listeners_[i].handler;  // a listener may reassign the slot while running
                h(args...);
            }
        }
        if (--depth_ == 0 && dirty_) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

    // During a call this also silences the listeners that have not been reached yet.
    void Clear() {
        for (auto& l : listeners_) l.handler = nullptr;
        dirty_ = true;
        if (depth_ == 0) Compact();
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& l : listeners_)
            if (l.handler) ++n;
        return n;
    }

private:
    struct Listener {
        ListenerId id;
        Handler handler;
    };
    void Compact() {
        std::erase_if(listeners_, [](const Listener& l) { return !l.handler; });
        dirty_ = false;
    }
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

// Removes its listener when it goes away.
class Subscription {
public:
    Subscription() = default;
    template <class... Args, class F>
    Subscription(Event<Args...>& ev, F&& f) {
        ListenerId id = ev.Add(std::forward<F>(f));
        // Holds the event by reference, so the event must outlive the subscription.
        remove_ = [&ev, id] { ev.Remove(id); };
    }
    Subscription(Subscription&& o) noexcept : remove_(std::move(o.remove_)) { o.remove_ = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            // Drops the current listener first; otherwise overwriting remove_ would leave it
            // subscribed for good.
            Reset();
            remove_ = std::move(o.remove_);
            o.remove_ = nullptr;
        }
        return *this;
    }
    ~Subscription() { Reset(); }
    void Reset() {
        if (remove_) remove_();
        remove_ = nullptr;
    }

private:
    std::function<void()> remove_;
};

}  // namespace Engine
