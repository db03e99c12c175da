// The section's average spectrum at the frequency analyses' own transform size,
// and the measures of its shape.
//
// Frames: in each piece of the section, frames of N samples start at the
// piece's first sample and every N/2 samples after it; a frame counts when it
// lies wholly inside the piece. When no piece holds a whole frame, each piece
// at least one spectrogram column long gives one zero-padded transform instead
// (see FramePower::TransformShort), and zeroPadded says so.
//
// Spectrum: S[k] = the mean over frames of |X_m[k]|^2 for the bins k whose
// centre k * 44100 / N lies in the band (k = 0..N/2), X_m being the transform
// of frame m under a periodic Hann window.
//
// Levels: Raw dB = 10 log10(S[k] / R) with R = (32767 N / 4)^2, the power that a
// sine of amplitude 32767 centred on a bin puts into that bin: such a sine reads
// 0 dB. Normalized dB = 10 log10(S[k] / max S): 0 dB at the peak.
//
// Measures (NaN where the band holds no energy; the text shows them empty):
// - peak: the bin of largest S (on a tie the lowest), refined by the parabola
//   through the Raw dB of that bin and its two neighbours; a peak on the band's
//   edge, or beside a bin of no power, is not refined. Its level is the
//   parabola's vertex.
// - F5, Q25, centre (F50), Q75, F95: the centre frequency of the first bin,
//   from the band's low edge, at which the running sum of S exceeds p * sum S;
//   BW90 = F95 - F5, IQR bandwidth = Q75 - Q25.
// - centroid, spread (sd), skewness m3 / m2^1.5, kurtosis m4 / m2^2 - 3: the
//   moments of the bin centre frequencies weighted by S.
// - entropy: -sum p log2 p with p = S / sum S, in bits, and that divided by
//   log2 of the band's bin count (NaN for a one-bin band).
// - flatness: the geometric over the arithmetic mean of S.
#pragma once

#include "AnalysisSettings.h"
#include "Refusable.h"
#include "SoundSection.h"

#include <cstdint>
#include <limits>
#include <vector>

struct BandSpectrum {
    int transformSize = 0;
    double binWidth = 0.0;           // Hz
    int firstBin = 0;                // the bin of power[0]
    std::vector<double> power;       // S for the band's bins, squared sample units
    double referencePower = 0.0;     // R: what reads 0 dB
    int64_t numFrames = 0;
    bool zeroPadded = false;         // the frames are zero-padded short pieces

    double Frequency(std::size_t i) const { return (firstBin + double(i)) * binWidth; }
    double RawDb(std::size_t i) const;
    double NormalizedDb(std::size_t i) const;
    double MaxPower() const;
};

// Hz, dB or plain numbers; NaN until measured.
struct SpectrumMeasures {
    static constexpr double sNone = std::numeric_limits<double>::quiet_NaN();
    double peakFrequency = sNone, peakRawDb = sNone;
    double f5 = sNone, q25 = sNone, centre = sNone, q75 = sNone, f95 = sNone, bw90 = sNone, iqr = sNone;
    double centroid = sNone, spread = sNone, skewness = sNone, kurtosis = sNone;
    double entropyBits = sNone, entropyNormalized = sNone, flatness = sNone;
};

struct FrequencyAnalysis {
    BandSpectrum spectrum;
    SpectrumMeasures measures;
};

// The spectrum and its measures, or why the section cannot be measured. Makes
// transforms of a new size ready on first use, so it runs on the thread that
// does that for the spectrogram (the main thread).
Refusable<FrequencyAnalysis> AnalyseFrequency(const SoundSection& section, const AnalysisSettings& settings);

// The measures of a spectrum (exposed for spectra made elsewhere, as the live one).
SpectrumMeasures MeasureSpectrum(const BandSpectrum& spectrum);
