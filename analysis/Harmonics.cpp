/*
 * Looks for an even spacing of peaks in a band spectrum and measures the harmonics at its
 * multiples. FindHarmonics takes two independent estimates and goes on only if they agree, then
 * alternates between measuring harmonics and refitting f0 to them. A last measurement at the final
 * f0 makes the listed harmonics belong to the reported value. MeasureShare can still reject the
 * result when the harmonics do not rise enough above the rest of the band.
 */
#include "Harmonics.h"

#include "Distribution.h"
#include "FFTRoutines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr double kLogFloor = 1e-8;      // relative to the peak: -80 dB
constexpr double kAgreement = 0.05;     // relative difference of the two estimates
constexpr int kMinSpacingBins = 6;
constexpr int kMainLobeBins = 2;        // either side of a harmonic's peak bin
constexpr double kMinContrast = 10.0;   // harmonic over other bins, mean power (10 dB)
constexpr int kRefinements = 3;

// The highest local maximum of values[lo..hi] (neighbours read at lo - 1 and
// hi + 1), refined by a parabola: its fractional index. None unless positive.
std::optional<double> HighestPeak(const std::vector<double>& values, int lo, int hi) {
    std::optional<int> best;
    // The bounds keep both neighbours inside the vector, for this test and for the parabola below.
    for (int i = std::max(lo, 1); i <= hi && i + 1 < int(values.size()); ++i) {
        // Strict on the left and not on the right, so a flat top counts once, at its first point:
        // 1 3 3 1 has its peak at index 1, which the parabola moves to 1.5.
        const bool local = values[i] > values[i - 1] && values[i] >= values[i + 1];
        if (local && values[i] > 0.0 && (!best || values[i] > values[*best])) best = i;
    }
    if (!best) return std::nullopt;
    return *best + ParabolicVertex(values[*best - 1], values[*best], values[*best + 1]).offset;
}

// The band's log spectrum over bins 0..N/2, mirrored to N points.
std::vector<float> MirroredLogSpectrum(const BandSpectrum& s) {
    const int n = s.transformSize;
    const double floor = kLogFloor * s.MaxPower();
    std::vector<double> logs(s.power.size());
    // The floor keeps the logarithm of an empty bin finite.
    for (std::size_t i = 0; i < logs.size(); ++i) logs[i] = std::log(s.power[i] + floor);
    const double mean = std::accumulate(logs.begin(), logs.end(), 0.0) / double(logs.size());
    std::vector<float> mirrored(std::size_t(n) + 2, 0.0f);
    for (int k = 0; k <= n / 2; ++k) {
        const int i = k - s.firstBin;
        // Taking the mean off puts bins outside the band at 0, level with the band's average, so
        // the band's edges add no large step to the transform.
        const double value = (i >= 0 && i < int(logs.size()) ? logs[std::size_t(i)] : mean) - mean;
        mirrored[std::size_t(k)] = float(value);
        // Bins 0 and N/2 have no mirror image. With N = 8 and a band of bins 2 and 3, their values
        // also go to 6 and 5, and the other points are 0.
        if (k > 0 && k < n / 2) mirrored[std::size_t(n - k)] = float(value);
    }
    return mirrored;
}

std::optional<double> CepstrumF0(const BandSpectrum& s) {
    const int n = s.transformSize;
    // Counting trailing zeros gives the logarithm only for a power of two, so the transform size
    // must be one.
    const int log2Size = std::countr_zero(unsigned(n));
    float* row = newRowBuffer(log2Size);
    if (!row || fftInit(log2Size) != 0) {
        deleteRowBuffer(row);
        return std::nullopt;
    }
    const std::vector<float> mirrored = MirroredLogSpectrum(s);
    std::copy(mirrored.begin(), mirrored.end(), row);
    rfftRow(row, log2Size);
    // An even sequence transforms to a real one: the cepstrum at quefrency q.
    std::vector<double> cepstrum(std::size_t(n / 2 + 1));
    // The row holds real and imaginary parts in turn, so the real part of point q is at 2 * q.
    for (int q = 0; q <= n / 2; ++q) cepstrum[std::size_t(q)] = row[2 * q];
    deleteRowBuffer(row);
    const double rate = SoundSection::sSampleRate;
    const int lo = int(std::floor(rate / HarmonicAnalysis::sHighestF0));
    // Harmonics show as a peak at quefrency q when they lie N / q bins apart, so q up to N / 6
    // keeps them at least 6 bins apart. With N = 4096 the limit is 588, set by 75 Hz; with N =
    // 2048 it is 341, about 129 Hz.
    const int hi = std::min(int(std::ceil(rate / HarmonicAnalysis::sLowestF0)), n / kMinSpacingBins);
    const std::optional<double> q = HighestPeak(cepstrum, lo, hi);
    if (!q) return std::nullopt;
    return rate / *q;
}

std::optional<double> AutocorrelationF0(const BandSpectrum& s) {
    const int count = int(s.power.size());
    std::vector<double> a(s.power.size());
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = std::sqrt(s.power[i]);
    const double mean = std::accumulate(a.begin(), a.end(), 0.0) / count;
    // Left in, the mean would add to all lags, and most to the short ones, which sum the most
    // products.
    for (double& v : a) v -= mean;
    const int lo = std::max(kMinSpacingBins, int(std::ceil(HarmonicAnalysis::sLowestF0 / s.binWidth)));
    // The limit count - 2 leaves lag hi + 1 at least one product, as HighestPeak reads that
    // neighbour. At 4096 points the bins are 10.77 Hz wide, so a wide band is searched from lag 7
    // to 195.
    const int hi = std::min(int(std::floor(HarmonicAnalysis::sHighestF0 / s.binWidth)), count - 2);
    if (hi < lo) return std::nullopt;
    std::vector<double> r(std::size_t(hi + 2), 0.0);
    for (int lag = lo - 1; lag <= hi + 1; ++lag)
        for (int k = 0; k + lag < count; ++k) r[std::size_t(lag)] += a[std::size_t(k)] * a[std::size_t(k + lag)];
    const std::optional<double> lag = HighestPeak(r, lo, hi);
    if (!lag) return std::nullopt;
    return *lag * s.binWidth;
}

Harmonic MeasureHarmonic(const BandSpectrum& s, double f0, int number) {
    const double expected = number * f0;
    const int count = int(s.power.size());
    // A quarter of the spacing to either side keeps the search clear of the neighbouring
    // harmonics. For f0 = 440 Hz and bins of 10.77 Hz it is 10 bins.
    const int reach = std::max(1, int(f0 / s.binWidth / 4.0));
    const int centre = int(std::lround(expected / s.binWidth)) - s.firstBin;
    const int lo = std::clamp(centre - reach, 0, count - 1);
    const int hi = std::clamp(centre + reach, 0, count - 1);
    int peak = lo;
    for (int i = lo + 1; i <= hi; ++i)
        if (s.power[std::size_t(i)] > s.power[std::size_t(peak)]) peak = i;
    const std::size_t p = std::size_t(peak);
    const bool inside = peak > 0 && peak + 1 < count;
    const Vertex v = inside ? ParabolicVertex(s.RawDb(p - 1), s.RawDb(p), s.RawDb(p + 1)) : Vertex{0.0, s.RawDb(p)};
    const double frequency = s.Frequency(p) + v.offset * s.binWidth;
    return {number, expected, frequency, v.value, 1200.0 * std::log2(frequency / expected)};
}

// Every harmonic whose k * f0 lies between the band's first and last bin centres.
std::vector<Harmonic> MeasureHarmonics(const BandSpectrum& s, double f0) {
    std::vector<Harmonic> harmonics;
    const double low = s.Frequency(0), high = s.Frequency(s.power.size() - 1);
    // Needs f0 above zero to end. Harmonics below the band are skipped but keep their numbers: a
    // band from 1000 to 4000 Hz with f0 = 440 Hz gives k = 3 to 9.
    for (int k = 1; k * f0 <= high; ++k)
        if (k * f0 >= low) harmonics.push_back(MeasureHarmonic(s, f0, k));
    return harmonics;
}

double FittedF0(const BandSpectrum& s, const std::vector<Harmonic>& harmonics, double f0) {
    double weightedSum = 0.0, weightedSquares = 0.0;
    for (const Harmonic& h : harmonics) {
        // Turns the interpolated level back into power, so strong harmonics steer the fit. Equal
        // weights at 101 Hz (k = 1) and 200 Hz (k = 2) give (101 + 400) / (1 + 4) = 100.2 Hz.
        const double w = std::pow(10.0, h.rawDb / 10.0) * s.referencePower;
        weightedSum += w * h.number * h.frequency;
        weightedSquares += w * h.number * h.number;
    }
    // With no harmonics in the band the sums are zero and f0 stays as it was.
    return weightedSquares > 0.0 ? weightedSum / weightedSquares : f0;
}

// Marks the main lobes of the harmonics among the band's bins.
std::vector<bool> HarmonicBins(const BandSpectrum& s, const std::vector<Harmonic>& harmonics) {
    std::vector<bool> marked(s.power.size(), false);
    for (const Harmonic& h : harmonics) {
        const long peak = std::lround(h.frequency / s.binWidth) - s.firstBin;
        for (long i = peak - kMainLobeBins; i <= peak + kMainLobeBins; ++i)
            if (i >= 0 && i < long(marked.size())) marked[std::size_t(i)] = true;
    }
    return marked;
}

struct HarmonicShare {
    double hnrDb;
    bool standsOut;
};

HarmonicShare MeasureShare(const BandSpectrum& s, const std::vector<Harmonic>& harmonics) {
    const std::vector<bool> marked = HarmonicBins(s, harmonics);
    double harmonic = 0.0, other = 0.0;
    int harmonicBins = 0, otherBins = 0;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        (marked[i] ? harmonic : other) += s.power[i];
        ++(marked[i] ? harmonicBins : otherBins);
    }
    const double hnr = other > 0.0 ? 10.0 * std::log10(harmonic / other) : std::numeric_limits<double>::infinity();
    // Compares means per bin, not totals, as the harmonics cover few bins. A power of 1000 over 10
    // harmonic bins against 450 over 90 others is an HNR of only 3.5 dB, yet it stands out, 100
    // against 5.
    const bool standsOut = otherBins == 0 || harmonic / harmonicBins >= kMinContrast * other / otherBins;
    return {hnr, standsOut};
}

}  // namespace

std::optional<HarmonicAnalysis> FindHarmonics(const BandSpectrum& spectrum) {
    if (!(spectrum.MaxPower() > 0.0) || spectrum.power.size() < 2) return std::nullopt;
    const std::optional<double> cepstral = CepstrumF0(spectrum);
    const std::optional<double> correlated = AutocorrelationF0(spectrum);
    // The tolerance is taken from the autocorrelation value: 460 Hz passes against 440 Hz, where
    // the limit is 22 Hz, while an octave slip such as 220 Hz fails.
    if (!cepstral || !correlated || std::abs(*cepstral - *correlated) > kAgreement * *correlated)
        return std::nullopt;
    HarmonicAnalysis result;
    result.cepstrumF0 = *cepstral;
    result.autocorrelationF0 = *correlated;
    double f0 = *correlated;
    // Each round searches around the multiples of the last fit, so an error in the first f0, which
    // grows k-fold at harmonic k, shrinks before the high harmonics are settled.
    for (int i = 0; i < kRefinements; ++i) f0 = FittedF0(spectrum, MeasureHarmonics(spectrum, f0), f0);
    result.f0 = f0;
    result.harmonics = MeasureHarmonics(spectrum, f0);
    if (result.harmonics.size() < 2) return std::nullopt;
    const HarmonicShare share = MeasureShare(spectrum, result.harmonics);
    if (!share.standsOut) return std::nullopt;
    result.hnrDb = share.hnrDb;
    return result;
}
