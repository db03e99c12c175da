// Choosing round tick frequencies that do not crowd, and writing them.
#include "FrequencyTicks.h"

#include "Assert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// A round step: 1, 2 or 5 times a power of ten.
struct RoundStep {
    int mantissa;
    int exponent;

    double Value() const { return mantissa * std::pow(10.0, exponent); }
    RoundStep Next() const {
        if (mantissa == 1) return {2, exponent};
        if (mantissa == 2) return {5, exponent};
        return {1, exponent + 1};
    }
};

// The largest round step at or below x (x above 0).
RoundStep RoundStepAtOrBelow(double x) {
    const int exponent = int(std::floor(std::log10(x)));
    const double mantissa = x / std::pow(10.0, exponent);
    return {mantissa >= 5.0 ? 5 : mantissa >= 2.0 ? 2 : 1, exponent};
}

// Round steps finer than this share of the band's top make no pixel of
// difference, so no stretch boundary sits below it.
constexpr double kFinestBoundaryShare = 1e-6;
// The share of a step by which a quotient may miss a whole number through
// rounding and still count as one.
constexpr double kRoundingTolerance = 1e-9;

class ScaleWindow {
public:
    ScaleWindow(FrequencyScale scale, double lowHz, double highHz, int pixels)
        : scale(scale), lowHz(lowHz), highHz(highHz), lowValue(ScaleValue(scale, lowHz)),
          pixelsPerValue(pixels / (ScaleValue(scale, highHz) - lowValue)) {}

    double Position(double hz) const { return (ScaleValue(scale, hz) - lowValue) * pixelsPerValue; }
    FrequencyScale Scale() const { return scale; }
    double LowHz() const { return lowHz; }
    double HighHz() const { return highHz; }

private:
    FrequencyScale scale;
    double lowHz;
    double highHz;
    double lowValue;
    double pixelsPerValue;
};

struct Candidate {
    double hz;
    double position;
    int roundness;  // higher is rounder
};

bool IsMultiple(double hz, double step) {
    const double quotient = hz / step;
    return std::abs(quotient - std::round(quotient)) < kRoundingTolerance * std::max(1.0, quotient);
}

// Where ticks crowd, the rounder stays: first by the largest power of ten a
// frequency is a multiple of, then by the multiple, 1 before 5 before 2 (and
// the multiples of 5 and of 2 before the rest). So a log scale short of room
// keeps 100 Hz, 1 kHz, 10 kHz, and after them 50 rather than 40 Hz.
int Roundness(double hz, RoundStep step) {
    if (hz == 0.0) return std::numeric_limits<int>::max();
    int exponent = int(std::floor(std::log10(hz)));
    while (exponent > step.exponent && !IsMultiple(hz, std::pow(10.0, exponent))) --exponent;
    const long multiple = std::lround(hz / std::pow(10.0, exponent));
    const int rank = multiple == 1 ? 3 : multiple % 5 == 0 ? 2 : multiple % 2 == 0 ? 1 : 0;
    return 4 * exponent + rank;
}

// The multiples n of step with low <= n * step <= high, as first and last n.
struct Multiples {
    double first;
    double last;
};

Multiples MultiplesWithin(double low, double high, double step) {
    // Adding 0 turns a first multiple of -0 into 0.
    return {std::ceil(low / step - kRoundingTolerance) + 0.0, std::floor(high / step + kRoundingTolerance)};
}

// The boundaries of the stretches: the round steps strictly inside the band.
// A linear scale crowds no part more than another, so it is one stretch and
// steps evenly throughout.
std::vector<double> StretchEdges(FrequencyScale scale, double lowHz, double highHz) {
    if (scale == FrequencyScale::Linear) return {lowHz, highHz};
    std::vector<double> edges{lowHz};
    const double finest = std::max(lowHz, highHz * kFinestBoundaryShare);
    for (RoundStep s = RoundStepAtOrBelow(finest); s.Value() < highHz; s = s.Next()) {
        if (s.Value() > lowHz) edges.push_back(s.Value());
    }
    edges.push_back(highHz);
    return edges;
}

// The scales only compress as frequency rises, so equal steps crowd most at
// a stretch's top: if its top multiple keeps apart from the multiple below
// (where that is in the band, in this stretch or not), all its multiples do.
bool StepFits(const ScaleWindow& window, double low, double high, double step, double spacing) {
    const Multiples n = MultiplesWithin(low, high, step);
    const double below = (n.last - 1.0) * step;
    if (n.last < n.first || below < window.LowHz()) return true;
    return window.Position(n.last * step) - window.Position(below) >= spacing;
}

RoundStep FinestStepThatFits(const ScaleWindow& window, double low, double high, double spacing) {
    // Ticks spread evenly over the stretch's pixels would be evenSpread Hz
    // apart. A stretch's ends are at most 2.5 times apart (or it starts at
    // 0 Hz, where every scale is nearly linear), so its pixels per Hz stay
    // within twice their average: a tenth of that spread is too fine to fit,
    // and the search starts there.
    const double evenSpread = (high - low) * spacing / (window.Position(high) - window.Position(low));
    RoundStep step = RoundStepAtOrBelow(evenSpread / 10.0);
    while (!StepFits(window, low, high, step.Value(), spacing)) step = step.Next();
    return step;
}

void AddMultiples(const ScaleWindow& window, double low, double high, RoundStep step,
                  std::vector<Candidate>& candidates) {
    const Multiples n = MultiplesWithin(low, high, step.Value());
    for (double i = n.first; i <= n.last; ++i) {
        // A multiple a rounding away from a band edge is the edge.
        const double hz = std::clamp(i * step.Value(), window.LowHz(), window.HighHz());
        candidates.push_back({hz, window.Position(hz), Roundness(hz, step)});
    }
}

std::vector<Candidate> RoundCandidates(const ScaleWindow& window, double spacing) {
    std::vector<Candidate> candidates;
    const std::vector<double> edges = StretchEdges(window.Scale(), window.LowHz(), window.HighHz());
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const double low = edges[i];
        const double high = edges[i + 1];
        if (!(window.Position(high) > window.Position(low))) continue;
        AddMultiples(window, low, high, FinestStepThatFits(window, low, high, spacing), candidates);
    }
    return candidates;
}

// Keeps the roundest candidates first, and each further one only where it
// stays spacing away from those kept.
std::vector<Candidate> KeepApart(std::vector<Candidate> candidates, double spacing) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.roundness > b.roundness; });
    std::vector<Candidate> kept;  // in rising position
    for (const Candidate& c : candidates) {
        const auto above = std::lower_bound(kept.begin(), kept.end(), c.position,
                                            [](const Candidate& k, double p) { return k.position < p; });
        if (above != kept.end() && above->position - c.position < spacing) continue;
        if (above != kept.begin() && c.position - std::prev(above)->position < spacing) continue;
        kept.insert(above, c);
    }
    return kept;
}

std::string NumberText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string number(text);
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    return number;
}

}  // namespace

double TickPosition(FrequencyScale scale, double lowHz, double highHz, int pixels, double hz) {
    return ScaleWindow(scale, lowHz, highHz, pixels).Position(hz);
}

std::vector<Tick> FrequencyTicks(FrequencyScale scale, double lowHz, double highHz, int pixels,
                                 int minSpacingPixels) {
    TL_ASSERT(ShowsBand(scale, lowHz, highHz));
    if (pixels <= 0) return {};
    const double spacing = std::max(minSpacingPixels, 1);
    const ScaleWindow window(scale, lowHz, highHz, pixels);
    std::vector<Tick> ticks;
    for (const Candidate& c : KeepApart(RoundCandidates(window, spacing), spacing)) {
        ticks.push_back({c.hz, c.position, FrequencyLabel(c.hz)});
    }
    return ticks;
}

std::string FrequencyLabel(double hz) {
    if (std::abs(hz) < 1000.0) return NumberText(hz) + " Hz";
    return NumberText(hz / 1000.0) + " kHz";
}
