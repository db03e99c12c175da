// What is measured: a stretch of a take's samples and a band of frequencies,
// either inside a selection (Include) or around it (Exclude), and the checks
// that refuse a section no analysis can measure.
#pragma once

#include <cstdint>
#include <vector>

// Samples counted from the take's first sample, first included, end excluded.
struct SampleRange {
    int64_t begin = 0;
    int64_t end = 0;
    int64_t Length() const { return end - begin; }
};

// Hertz, both edges included: a bin belongs to the band when its centre
// frequency lies in [low, high].
struct FrequencyBand {
    double low = 0.0;
    double high = 0.0;
};

enum class SectionMode {
    kInclude,  // measure the section's time range
    kExclude,  // measure the shown time range outside the section's time range
};

struct SoundSection {
    static constexpr int sSampleRate = 44100;  // the take's rate: mono, 16 bits

    const int16_t* samples = nullptr;  // the take, from its sample firstHeld on
    int64_t numRecorded = 0;           // how many samples of it are recorded, from its first
    // The take's sample that samples points to. A long file is held only in
    // part: from before the section by the reach of the filter in front of
    // the bandwidth's stride (AntiAliasReach), which reads silence before it.
    int64_t firstHeld = 0;
    SampleRange time;                  // the section's (the selection's) samples
    FrequencyBand band;
    SectionMode mode = SectionMode::kInclude;
    // The time range the main window shows; only Exclude reads it. The caller
    // clamps it to what is recorded.
    SampleRange shown;

    // The stretches measured, in time order: the section's time range for
    // Include; for Exclude the parts of the shown range before and after it
    // (empty parts left out).
    std::vector<SampleRange> Pieces() const;

    // The take's sample at index sample, counted from the take's first.
    const int16_t* At(int64_t sample) const { return samples + (sample - firstHeld); }
};

// Why a section gives no numbers. Every analysis checks the same things in
// the same order, so a section is refused for one reason everywhere.
enum class Refusal {
    kInvalidSettings,          // a transform size, hop or threshold out of range
    kInvalidTimeRange,         // begin after end, or before the take's start or what is held of it
    kPastRecordedEnd,          // part of what is measured is not recorded
    kShorterThanOneTransform,  // no piece holds one whole spectrogram column
    kEmptyBand,                // no bin's centre lies in the band
};

// One sentence for the window or the command line.
const char* RefusalText(Refusal refusal);

// Seconds from the take's start of a sample index.
inline double SampleTime(double sample) { return sample / SoundSection::sSampleRate; }
