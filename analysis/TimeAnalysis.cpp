/*
 * Measures a section's band energy column by column and derives times and levels from it.
 * AnalyseTime checks the section first, then lets AddPiece append each piece's columns to one
 * shared envelope, which MeasureEnvelope reads at the end. One FramePower serves all columns, so
 * BandEnergy must read it before the next transform overwrites it.
 */
#include "TimeAnalysis.h"

#include "Distribution.h"
#include "FramePower.h"

#include <algorithm>
#include <numeric>

double BandEnergy(const FramePower& frame, const BinRange& bins) {
    // Bin 0 stands for both real bins, as in the drawn column; it is added
    // first, as there, and apart from the loop, which then keeps the running
    // sum in a register.
    double energy = 0.0;
    int k = bins.first;
    if (k == 0 && k <= bins.last) energy += frame.PowerAt(0) + frame.PowerAt(frame.Size() / 2), ++k;
    for (; k <= bins.last; ++k) energy += frame.PowerAt(k);
    return energy;
}

namespace {

void AddPiece(const SoundSection& section, const SampleRange& piece, const BinRange& bins, FramePower& frame,
              BandEnvelope& envelope) {
    const ColumnSettings& c = envelope.columns;
    const int64_t first = FirstColumnFrom(piece.begin, c);
    // Leaves before anything is added, so every entry in pieceStarts has at least one column, as
    // the pulse search requires.
    if (first + c.Span() > piece.end) return;
    const std::size_t begin = envelope.times.size();
    frame.SetSound(section.samples, section.numRecorded - section.firstHeld);
    envelope.pieceStarts.push_back(begin);
    envelope.duration += SampleTime(double(piece.Length()));
    // Sized first and written in place: a sum handed to push_back by
    // reference would be kept in memory, not in a register, while it runs.
    const std::size_t count = std::size_t((piece.end - c.Span() - first) / c.hop + 1);
    // With a span of 256, a hop of 128, first at 0 and the piece ending at 1000, 744 / 128 rounds
    // down to 5, giving 6 columns. The last covers 640 to 896; another would end at 1024.
    envelope.times.resize(begin + count);
    envelope.energy.resize(begin + count);
    for (std::size_t m = begin; m < begin + count; ++m) {
        const int64_t start = first + int64_t(m - begin) * c.hop;
        frame.Transform(section.At(start), c.stride);
        envelope.times[m] = c.ColumnTime(start);
        envelope.energy[m] = BandEnergy(frame, bins);
    }
}

}  // namespace

double BandEnvelope::RawDb(std::size_t m) const { return Decibels(energy[m], referenceEnergy); }

double BandEnvelope::NormalizedDb(std::size_t m) const { return Decibels(energy[m], MaxEnergy()); }

// Scans all columns at each call; an empty envelope gives 0, the same as silence.
double BandEnvelope::MaxEnergy() const { return energy.empty() ? 0.0 : *std::max_element(energy.begin(), energy.end()); }

std::size_t BandEnvelope::PieceEnd(std::size_t m) const {
    // Finds the first piece start beyond m. With starts 0 and 5 and 9 columns, column 0 gives 5
    // and column 5 gives 9.
    const auto next = std::upper_bound(pieceStarts.begin(), pieceStarts.end(), m);
    return next == pieceStarts.end() ? times.size() : *next;
}

EnvelopeMeasures MeasureEnvelope(const BandEnvelope& envelope) {
    EnvelopeMeasures m;
    const double total = std::accumulate(envelope.energy.begin(), envelope.energy.end(), 0.0);
    if (envelope.energy.empty()) return m;
    m.meanRawDb = Decibels(total / double(envelope.energy.size()), envelope.referenceEnergy);
    // Silence keeps its mean level of minus infinity, while the times and the peak stay NaN.
    if (!(total > 0.0)) return m;
    const auto at = [&](double p) { return envelope.times[RunningSumIndex(envelope.energy, p)]; };
    m.t5 = at(0.05);
    m.t25 = at(0.25);
    m.t50 = at(0.50);
    m.t75 = at(0.75);
    m.t95 = at(0.95);
    m.dur90 = m.t95 - m.t5;
    const std::size_t peak =
        std::size_t(std::max_element(envelope.energy.begin(), envelope.energy.end()) - envelope.energy.begin());
    m.peakTime = envelope.times[peak];
    m.peakRawDb = envelope.RawDb(peak);
    return m;
}

Refusable<TimeAnalysis> AnalyseTime(const SoundSection& section, const AnalysisSettings& settings) {
    if (const auto refusal = CheckSection(section, settings)) return *refusal;
    BandEnvelope envelope;
    envelope.columns = settings.columns;
    FramePower frame(settings.columns.transformSize);
    envelope.referenceEnergy = 1.5 * frame.FullScaleSinePower();
    const BinRange bins = ColumnBandBins(section.band, settings.columns);
    // Pieces come in time order, which keeps times and pieceStarts ascending for the binary search
    // in PieceEnd.
    for (const SampleRange& piece : section.Pieces()) AddPiece(section, piece, bins, frame, envelope);
    return TimeAnalysis{envelope, MeasureEnvelope(envelope)};
}
