// Invariant checks that stay active in every build type. A failing check prints
// "file:line: failed assertion `expression'" to the error output and ends the
// process, so a broken invariant never goes on to corrupt the recording.
#pragma once

[[noreturn]] void AssertionFailed(const char* file, unsigned line, const char* expression);

#define TL_ASSERT(expression) \
    ((expression) ? static_cast<void>(0) : AssertionFailed(__FILE__, __LINE__, #expression))
