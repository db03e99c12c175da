// Numbers typed into the view's dialogs: what reads as a number, and what
// does not.
#include "TypedValues.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Feeds typed text to NumberIn and compares the optional number it returns with the one expected,
// where an empty optional stands for text refused as a number.
struct NumberCase {
    const char* name;
    const char* text;
    std::optional<double> number;
};

class Numbers : public ::testing::TestWithParam<NumberCase> {};

// Comparing optionals covers both outcomes at once: refused text must give no value at all, not
// zero.
TEST_P(Numbers, ReadAsTyped) { EXPECT_EQ(NumberIn(GetParam().text), GetParam().number); }

// The typographic minus U+2212 counts as a sign, but two signs in a row are refused however they
// are mixed. The words nan and inf are refused too, though the standard library's conversions read
// them as numbers.
INSTANTIATE_TEST_SUITE_P(
    TypedValues, Numbers,
    ::testing::Values(NumberCase{"Whole", "440", 440.0}, NumberCase{"Negative", "-80", -80.0},
                      NumberCase{"Decimal", "442.5", 442.5}, NumberCase{"SpacesAround", "  -93.5\t", -93.5},
                      NumberCase{"TypographicMinus", "\u221260", -60.0}, NumberCase{"LeadingPlus", "+5", 5.0},
                      NumberCase{"Exponent", "1e3", 1000.0}, NumberCase{"Empty", "", std::nullopt},
                      NumberCase{"SpacesOnly", "   ", std::nullopt}, NumberCase{"Word", "loud", std::nullopt},
                      NumberCase{"WithAUnit", "12 Hz", std::nullopt}, NumberCase{"DecimalComma", "442,5", std::nullopt},
                      NumberCase{"NotANumber", "nan", std::nullopt}, NumberCase{"Infinite", "inf", std::nullopt},
                      NumberCase{"TwoMinuses", "--5", std::nullopt},
                      NumberCase{"TypographicAndPlainMinus", "\u2212-5", std::nullopt},
                      NumberCase{"PlusAndMinus", "+-5", std::nullopt}, NumberCase{"TwoPluses", "++5", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
