// Numbers from typed text, and the limits of each value the view takes.
#include "TypedValues.h"

#include "ViewDescription.h"

#include <charconv>
#include <cmath>

namespace {

constexpr std::string_view kTypographicMinus = "\xe2\x88\x92";

std::string_view Trimmed(std::string_view text) {
    // Text of blanks alone has no first character to cut from and comes back empty, which NumberIn
    // then refuses.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Quoted(std::string_view text) { return "\xe2\x80\x9c" + std::string(text) + "\xe2\x80\x9d"; }

}  // namespace

std::optional<double> NumberIn(std::string_view text) {
    text = Trimmed(text);
    // from_chars reads a plain minus itself; after any other sign none may follow.
    const bool negative = text.starts_with(kTypographicMinus);
    // The typographic minus is several bytes long, so it is matched as a prefix and removed by its
    // own size rather than as one character.
    const bool withSign = negative || text.starts_with('+');
    text.remove_prefix(negative ? kTypographicMinus.size() : withSign ? 1 : 0);
    // from_chars would accept a minus after the sign removed above, reading "+-5" as -5, so a
    // second sign is refused here.
    if (text.empty() || text.front() == '+' || (withSign && text.front() == '-')) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12 Hz" parses as 12 with end short
    // of the text; it also reads "inf" and "nan", hence the finite test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

Typed<double> TypedFloor(std::string_view text) {
    // Built once for both refusals from the same constants the test uses: "from -200 to 0 dBFS".
    const std::string limits = "from " + ViewNumber(ViewSettings::sLowestFloor) + " to " +
                               ViewNumber(ViewSettings::sHighestFloor) + " dBFS";
    const std::optional<double> floor = NumberIn(text);
    if (!floor) {
        return {std::nullopt, Quoted(Trimmed(text)) + " is not a number: type the floor in dBFS, " + limits + "."};
    }
    // Both limits are themselves allowed.
    if (*floor < ViewSettings::sLowestFloor || *floor > ViewSettings::sHighestFloor) {
        return {std::nullopt, "The floor must lie " + limits + "."};
    }
    return {floor, {}};
}

Typed<double> TypedA4(std::string_view text) {
    const std::string limits =
        "from " + ViewNumber(ViewSettings::sLowestA4) + " to " + ViewNumber(ViewSettings::sHighestA4) + " Hz";
    const std::optional<double> a4 = NumberIn(text);
    if (!a4) {
        return {std::nullopt, Quoted(Trimmed(text)) + " is not a number: type the pitch of A4 in Hz, " + limits + "."};
    }
    if (*a4 < ViewSettings::sLowestA4 || *a4 > ViewSettings::sHighestA4) {
        return {std::nullopt, "The pitch of A4 must lie " + limits + "."};
    }
    return {a4, {}};
}

Typed<Band> TypedBand(std::string_view lowText, std::string_view highText, FrequencyScale scale, double topHz,
                      int numBins) {
    const std::optional<double> low = NumberIn(lowText), high = NumberIn(highText);
    // The low text is checked first, so when both are unreadable the message quotes that one. Past
    // this loop both values may be dereferenced.
    for (const auto& [value, text] : {std::pair{low, lowText}, std::pair{high, highText}}) {
        if (!value) return {std::nullopt, Quoted(Trimmed(text)) + " is not a number: type both frequencies in Hz."};
    }
    // Stricter than BandRefusal's order test, which lets equal ends through: 440 and 440 get this
    // message instead of the one about bins.
    if (*low >= *high) return {std::nullopt, "The lowest frequency must lie below the highest."};
    if (const std::optional<std::string> reason = BandRefusal(scale, *low, *high, topHz, numBins)) {
        return {std::nullopt, *reason};
    }
    return {Band{*low, *high}, {}};
}
