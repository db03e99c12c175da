// The fundamental of a section's spectrum and its harmonics.
//
// Method: "cepstrum and spectral autocorrelation agreeing, refined on the
// harmonics". Two independent estimates of the harmonic spacing are made from
// the band's spectrum S:
// - the real cepstrum: the transform of ln(S + 1e-8 max S) over the band (the
//   bins outside the band hold the band's mean log), whose highest peak at a
//   quefrency q between 44100 / 2100 and 44100 / 75 samples gives 44100 / q;
// - the autocorrelation of the band's magnitudes sqrt(S) less their mean,
//   whose highest peak at a lag between 75 Hz and 2100 Hz gives lag * bin width.
// Both peaks are refined by a parabola through their neighbours. When the two
// agree within 5 %, each harmonic k is looked for as the largest bin within a
// quarter of the spacing of k * f0, refined as the peak frequency is (parabola
// on dB), and f0 becomes the least-squares fit sum w k f_k / sum w k^2 with w the
// harmonics' powers; the search and the fit are repeated three times.
//
// The search runs from 75 Hz to 2100 Hz, a little wider than the 80 Hz to 2 kHz
// it is made for, so a fundamental on either edge is still found. Harmonics
// must lie at least 6 bins apart to be resolved by the Hann window's main lobe
// (4 bins wide): at 4096 points that is 65 Hz, at 256 points 1034 Hz.
//
// No fundamental is found (an empty optional) when the band holds no energy,
// when either estimate finds no peak or they disagree, when fewer than two
// harmonics lie in the band, or when the harmonics stand out too little: the
// mean power per harmonic bin must be at least 10 dB above the mean power of
// the band's other bins. Silence and noise give none; so does a pure tone,
// which has one partial and so no harmonic spacing.
//
// Harmonics-to-noise ratio: the harmonic bins are the main lobes, peak bin
// +/- 2 bins, of the listed harmonics (within the band); HNR = 10 log10(sum of
// S over harmonic bins / sum of S over the band's other bins), +infinity when
// the other bins hold no power.
#pragma once

#include "FrequencyAnalysis.h"

#include <optional>
#include <vector>

struct Harmonic {
    int number = 0;                  // k
    double expectedFrequency = 0.0;  // k * f0, Hz
    double frequency = 0.0;          // the measured, interpolated peak, Hz
    double rawDb = 0.0;              // the peak's level, dB re a full-scale sine
    double cents = 0.0;              // 1200 log2(frequency / expectedFrequency)
};

struct HarmonicAnalysis {
    static constexpr double sLowestF0 = 75.0;
    static constexpr double sHighestF0 = 2100.0;

    double f0 = 0.0;                 // Hz
    double cepstrumF0 = 0.0;         // the two estimates that agreed, Hz
    double autocorrelationF0 = 0.0;
    std::vector<Harmonic> harmonics; // every k with k * f0 inside the band, k = 1, 2, ...
    double hnrDb = 0.0;
};

// The name of the method, for the window, the text and the help.
inline constexpr const char* kFundamentalMethod = "cepstrum and spectral autocorrelation agreeing";

// Transforms the spectrum for the cepstrum: on the main thread, as AnalyseFrequency.
std::optional<HarmonicAnalysis> FindHarmonics(const BandSpectrum& spectrum);
