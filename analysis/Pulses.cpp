/*
 * Turns a band envelope into pulses, the intervals between them and a summary. FindPulses sets one
 * threshold from the loudest column of the whole section, scans each piece separately, then joins,
 * filters, measures and sums up. Joining comes before the length filter, so fragments too short
 * alone can still make one pulse that is kept. The filter also sets the durations that the duty
 * cycle needs, and intervals refer to pulses by index, so they are built once the list is final.
 */
#include "Pulses.h"

#include "FramePower.h"

#include <cmath>
#include <optional>

namespace {

// The time at which the level passes `level` between column a and the next
// column b, interpolated linearly in dB. A column of no energy sits at minus
// infinity, so the crossing lies at the other column.
double CrossingTime(const BandEnvelope& e, std::size_t a, std::size_t b, double level) {
    const double la = e.RawDb(a), lb = e.RawDb(b);
    if (!std::isfinite(la)) return e.times[b];
    if (!std::isfinite(lb)) return e.times[a];
    // With -30 dB at a, -10 dB at b and a level of -15 dB, the crossing lies 15/20 = 0.75 of the
    // way from a to b. The callers pass columns on either side of the level, so lb - la is not
    // zero.
    return e.times[a] + (level - la) / (lb - la) * (e.times[b] - e.times[a]);
}

// Needs at least one column, as the last one is read at the end. With a threshold of -20 dB, the
// levels -25, -18, -22, -19, -24 give one pulse: -22 is not below -23, so it stays on until the
// last step.
void FindInPiece(const BandEnvelope& e, std::size_t first, std::size_t end, std::size_t piece, double threshold,
                 std::vector<Pulse>& pulses) {
    const double off = threshold - PulseSettings::sHysteresisDb;
    std::optional<Pulse> current;
    for (std::size_t m = first; m < end; ++m) {
        const double level = e.RawDb(m);
        if (!current && level > threshold) {
            current = Pulse{m == first ? e.times[m] : CrossingTime(e, m - 1, m, threshold), 0.0, 0.0,
                            e.times[m], level, piece};
        } else if (current && level < off) {
            // A pulse opens in an earlier turn of the loop than it closes, so m - 1 is still
            // inside the piece.
            current->end = CrossingTime(e, m - 1, m, off);
            pulses.push_back(*current);
            current.reset();
        } else if (current && level > current->peakRawDb) {
            current->peakTime = e.times[m];
            current->peakRawDb = level;
        }
    }
    if (!current) return;
    current->end = e.times[end - 1];
    pulses.push_back(*current);
}

// Joins pulses of one piece that lie closer than the minimum gap.
std::vector<Pulse> JoinClose(const std::vector<Pulse>& pulses, double minimumGap) {
    std::vector<Pulse> joined;
    for (const Pulse& p : pulses) {
        Pulse* last = joined.empty() ? nullptr : &joined.back();
        // The gap is measured from the end of the joined pulse so far, so a chain of close pulses
        // becomes one. A gap equal to the minimum keeps them apart.
        if (!last || last->piece != p.piece || p.start - last->end >= minimumGap) {
            joined.push_back(p);
            continue;
        }
        last->end = p.end;
        if (p.peakRawDb > last->peakRawDb) {
            last->peakTime = p.peakTime;
            last->peakRawDb = p.peakRawDb;
        }
    }
    return joined;
}

std::vector<Pulse> LongEnough(std::vector<Pulse> pulses, double minimumLength) {
    std::vector<Pulse> kept;
    for (Pulse& p : pulses) {
        // Durations are 0 until here, since joining may still move an end.
        p.duration = p.end - p.start;
        if (p.duration >= minimumLength) kept.push_back(p);
    }
    return kept;
}

std::vector<PulseInterval> Intervals(const std::vector<Pulse>& pulses) {
    std::vector<PulseInterval> intervals;
    // Written as i + 1 < size because size - 1 would wrap round on an empty list.
    for (std::size_t i = 0; i + 1 < pulses.size(); ++i)
        if (pulses[i].piece == pulses[i + 1].piece)
            intervals.push_back({i, pulses[i + 1].start - pulses[i].start, pulses[i + 1].start - pulses[i].end});
    return intervals;
}

// What cannot be computed stays NaN, but a measured section without pulses gets a rate and duty
// cycle of 0.
void Summarise(const BandEnvelope& e, PulseAnalysis& a) {
    if (e.duration > 0.0) {
        double covered = 0.0;
        for (const Pulse& p : a.pulses) covered += p.duration;
        a.rate = double(a.pulses.size()) / e.duration;
        a.dutyCycle = covered / e.duration;
    }
    const std::size_t n = a.intervals.size();
    if (n == 0) return;
    double sum = 0.0;
    for (const PulseInterval& i : a.intervals) sum += i.interval;
    a.intervalMean = sum / double(n);
    if (n < 2) return;
    double squares = 0.0, steps = 0.0;
    int numSteps = 0;
    for (std::size_t i = 0; i < n; ++i) {
        squares += std::pow(a.intervals[i].interval - a.intervalMean, 2.0);
        // Consecutive intervals share a pulse only within one piece.
        if (i + 1 < n && a.intervals[i + 1].from == a.intervals[i].from + 1) {
            // Intervals of 0.10, 0.12 and 0.10 s give two steps of 0.02 s, which over the mean of
            // 0.1067 s is a jitter of 0.1875.
            steps += std::abs(a.intervals[i + 1].interval - a.intervals[i].interval);
            ++numSteps;
        }
    }
    a.intervalSd = std::sqrt(squares / double(n - 1));
    if (numSteps > 0) a.jitter = steps / numSteps / a.intervalMean;
}

}  // namespace

PulseAnalysis FindPulses(const BandEnvelope& envelope, const PulseSettings& settings) {
    PulseAnalysis analysis;
    analysis.settings = settings;
    // Silence has no maximum to measure down from, so the threshold stays NaN, yet the summary
    // still runs.
    if (!(envelope.MaxEnergy() > 0.0)) {
        Summarise(envelope, analysis);
        return analysis;
    }
    analysis.thresholdRawDb = Decibels(envelope.MaxEnergy(), envelope.referenceEnergy) - settings.thresholdDb;
    std::vector<Pulse> found;
    for (std::size_t p = 0; p < envelope.pieceStarts.size(); ++p) {
        const std::size_t first = envelope.pieceStarts[p];
        FindInPiece(envelope, first, envelope.PieceEnd(first), p, analysis.thresholdRawDb, found);
    }
    analysis.pulses = LongEnough(JoinClose(found, settings.minimumGap), settings.minimumLength);
    analysis.intervals = Intervals(analysis.pulses);
    Summarise(envelope, analysis);
    return analysis;
}
