// Runtime state of a component that a copy must not inherit: copying yields
// a default-constructed value, so the component's implicit copy constructor
// copies its settings and starts the copy fresh (object templates).
//
//   struct Runtime { std::vector<Particle> particles; bool playing = false; };
//   FreshOnCopy<Runtime> rt_;
#pragma once

namespace eng {

template <class T>
struct FreshOnCopy : T {
    FreshOnCopy() = default;
    FreshOnCopy(const FreshOnCopy&) : T() {}
    FreshOnCopy& operator=(const FreshOnCopy&) = delete;
};

}  // namespace eng
