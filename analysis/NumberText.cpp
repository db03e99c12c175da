#include "NumberText.h"

#include <charconv>
#include <cmath>

std::string FixedText(double value, int decimals) {
    if (std::isnan(value)) return {};
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // to_chars ignores the locale, unlike printf after Qt has set it.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string written(text, result.ptr);
    // No "-0.000": a value that rounds to zero is written as zero.
    if (written.find_first_not_of("-0.") == std::string::npos && written.front() == '-') written.erase(0, 1);
    return written;
}
