/*
 * Averages the power of a section's frames over the bins of its band, then takes peak, percentile
 * and shape measures from that average. AnalyseFrequency sums frame powers into
 * BandSpectrum::power, falls back to zero-padded pieces when no whole frame fits, and divides by
 * the frame count before measuring, because the peak level is read against the power of a
 * full-scale sine. MeasureSpectrum needs nothing but a filled BandSpectrum, so it also serves
 * spectra from elsewhere.
 */
#include "FrequencyAnalysis.h"

#include "Distribution.h"
#include "FramePower.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Adds the band's powers of the current frame.
void Accumulate(const FramePower& frame, BandSpectrum& spectrum) {
    const int first = spectrum.firstBin;
    for (std::size_t i = 0; i < spectrum.power.size(); ++i) spectrum.power[i] += frame.PowerAt(first + int(i));
    ++spectrum.numFrames;
}

// Frames do not run across two pieces, and a tail that fills no whole frame is left out. With N =
// 4096 a piece of 10000 samples gives frames at 0, 2048 and 4096; the next, at 6144, would end at
// 10240.
void AddWholeFrames(const SoundSection& section, const std::vector<SampleRange>& pieces, FramePower& frame,
                    BandSpectrum& spectrum) {
    const int n = frame.Size();
    for (const SampleRange& piece : pieces) {
        for (int64_t start = piece.begin; start + n <= piece.end; start += n / 2) {
            frame.Transform(section.At(start), 1);
            Accumulate(frame, spectrum);
        }
    }
}

// Runs when no whole frame was found, so each piece here is shorter than the transform. A piece
// counts as one frame whatever its length.
void AddZeroPaddedPieces(const SoundSection& section, const std::vector<SampleRange>& pieces, int64_t shortest,
                         FramePower& frame, BandSpectrum& spectrum) {
    for (const SampleRange& piece : pieces) {
        if (piece.Length() < shortest) continue;
        frame.TransformShort(section.At(piece.begin), int(piece.Length()));
        Accumulate(frame, spectrum);
    }
    spectrum.zeroPadded = true;
}

void MeasurePeak(const BandSpectrum& s, SpectrumMeasures& m) {
    const std::size_t peak = std::size_t(std::max_element(s.power.begin(), s.power.end()) - s.power.begin());
    // The parabola needs a bin on both sides. The offset is in bins: 0.25 at a bin width of 10 Hz
    // moves the peak by 2.5 Hz.
    const bool inside = peak > 0 && peak + 1 < s.power.size();
    const Vertex v = inside ? ParabolicVertex(s.RawDb(peak - 1), s.RawDb(peak), s.RawDb(peak + 1))
                            : Vertex{0.0, s.RawDb(peak)};
    m.peakFrequency = s.Frequency(peak) + v.offset * s.binWidth;
    m.peakRawDb = v.value;
}

void MeasurePercentiles(const BandSpectrum& s, SpectrumMeasures& m) {
    m.f5 = s.Frequency(RunningSumIndex(s.power, 0.05));
    m.q25 = s.Frequency(RunningSumIndex(s.power, 0.25));
    m.centre = s.Frequency(RunningSumIndex(s.power, 0.50));
    m.q75 = s.Frequency(RunningSumIndex(s.power, 0.75));
    m.f95 = s.Frequency(RunningSumIndex(s.power, 0.95));
    // The percentiles are bin centres, so both widths are whole multiples of the bin width, and 0
    // when the two ends share a bin.
    m.bw90 = m.f95 - m.f5;
    m.iqr = m.q75 - m.q25;
}

void MeasureShape(const BandSpectrum& s, SpectrumMeasures& m) {
    std::vector<double> frequencies(s.power.size());
    for (std::size_t i = 0; i < frequencies.size(); ++i) frequencies[i] = s.Frequency(i);
    const Moments moments = WeightedMoments(frequencies, s.power);
    m.centroid = moments.mean;
    m.spread = moments.sd;
    m.skewness = moments.skewness;
    m.kurtosis = moments.kurtosis;
    m.entropyBits = EntropyBits(s.power);
    // log2 of the bin count is the entropy of equal powers: 8 equal bins give 3 bits and 3 / 3 =
    // 1. One bin would divide by log2(1) = 0.
    m.entropyNormalized = s.power.size() > 1 ? m.entropyBits / std::log2(double(s.power.size())) : kNaN;
    m.flatness = Flatness(s.power);
}

}  // namespace

double BandSpectrum::RawDb(std::size_t i) const { return Decibels(power[i], referencePower); }

double BandSpectrum::NormalizedDb(std::size_t i) const { return Decibels(power[i], MaxPower()); }

double BandSpectrum::MaxPower() const {
    return power.empty() ? 0.0 : *std::max_element(power.begin(), power.end());
}

SpectrumMeasures MeasureSpectrum(const BandSpectrum& spectrum) {
    SpectrumMeasures m;
    // The negated test turns away a NaN maximum as well as zero; the measures then keep their NaN
    // defaults.
    if (!(spectrum.MaxPower() > 0.0)) return m;
    MeasurePeak(spectrum, m);
    MeasurePercentiles(spectrum, m);
    MeasureShape(spectrum, m);
    return m;
}

Refusable<FrequencyAnalysis> AnalyseFrequency(const SoundSection& section, const AnalysisSettings& settings) {
    if (const auto refusal = CheckSection(section, settings)) return *refusal;
    const int n = settings.frequency.transformSize;
    FramePower frame(n);
    BandSpectrum spectrum;
    spectrum.transformSize = n;
    spectrum.binWidth = settings.frequency.BinWidth();
    const BinRange bins = BandBins(section.band, spectrum.binWidth, n / 2);
    spectrum.firstBin = bins.first;
    spectrum.power.assign(std::size_t(bins.Count()), 0.0);
    spectrum.referencePower = frame.FullScaleSinePower();
    const std::vector<SampleRange> pieces = section.Pieces();
    AddWholeFrames(section, pieces, frame, spectrum);
    if (spectrum.numFrames == 0) AddZeroPaddedPieces(section, pieces, settings.columns.Span(), frame, spectrum);
    for (double& p : spectrum.power) p /= double(spectrum.numFrames);
    return FrequencyAnalysis{spectrum, MeasureSpectrum(spectrum)};
}
