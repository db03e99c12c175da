// A result that is either a value or the reason it could not be had. The
// analyses refuse sections they cannot measure honestly; the refusal is part
// of the result, not an exception, so a window can say it and a command line
// can print it.
#pragma once

#include "SoundSection.h"

#include <cassert>
#include <optional>
#include <utility>

template <typename T>
class Refusable {
public:
    Refusable(T v) : value(std::move(v)) {}
    Refusable(Refusal r) : refusal(r) {}

    bool IsRefused() const { return !value.has_value(); }
    // Valid only when refused.
    Refusal GetRefusal() const { return refusal; }
    // Valid only when not refused.
    const T& Get() const {
        assert(value.has_value());
        return *value;
    }
    const T* operator->() const { return &Get(); }

private:
    std::optional<T> value;
    Refusal refusal = Refusal::kShorterThanOneTransform;
};
