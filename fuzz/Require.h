// A property a fuzz target checks besides the sanitizers' own.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

// Stops the run with a message when the property fails: libFuzzer keeps the
// input that did it, as it keeps one that crashed.
inline void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "Property failed: %s\n", what);
    std::abort();
}

}  // namespace fuzzing
