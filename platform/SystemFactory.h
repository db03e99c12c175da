// The one form the platform's replaceable services share: the operating
// system's own object is made, unless tests have put a factory of their own
// in place (a scripted disk, settings store or sound device).
#pragma once

#include <functional>
#include <utility>

template <typename Signature>
class SystemFactory;

template <typename Result, typename... Args>
class SystemFactory<Result(Args...)> {
public:
    explicit SystemFactory(Result (*system)(Args...)) : system(system) {}

    Result Make(Args... args) const { return replacement ? replacement(args...) : system(args...); }
    // An empty factory puts the system's back.
    void Replace(std::function<Result(Args...)> factory) { replacement = std::move(factory); }

private:
    Result (*system)(Args...);
    std::function<Result(Args...)> replacement;
};
