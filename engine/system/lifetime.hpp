#pragma once
// Lifetimes for callbacks. Anything that hands a callback to a service that may call it
// later (an alert's answer, a timer, a transition's end, a network completion) can give
// the service its Owner: once the owner has gone the service drops the callback instead
// of running it. A scene's lifetime ends when the scene manager unloads it, before the
// scene object itself goes.
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

using Owner = std::weak_ptr<const void>;

// True only for an owner that was given and has gone; an empty Owner never goes.
inline bool ownerGone(const Owner& owner) {
    const Owner none;
    return owner.expired() && (owner.owner_before(none) || none.owner_before(owner));
}

// One owner's lifetime: alive from construction until end() or destruction.
class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    Owner owner() const { return token_; }
    bool alive() const { return token_ != nullptr; }
    void end() { token_.reset(); }

    // The callback, made to do nothing (and answer a default value) once the owner has gone.
    template <typename F>
    auto guard(F fn) const {
        return [owner = owner(), fn = std::move(fn)](auto&&... args) mutable {
            using R = decltype(fn(std::forward<decltype(args)>(args)...));
            if (ownerGone(owner)) {
                if constexpr (std::is_void_v<R>) return;
                else return R{};
            }
            return fn(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<char> token_;
};

}  // namespace engine
