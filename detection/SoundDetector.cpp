/*
 * Computes the band energy of each column in turn and feeds it to the detector, whose count of
 * columns is the only record of how far the work has come. Follow and Finish share ColumnsUpTo and
 * differ in how near the recorded end a column may lie.
 */
#include "SoundDetector.h"

#include "AntiAliasFilter.h"
#include "TimeAnalysis.h"

#include <algorithm>

SoundDetector::SoundDetector(const DetectorSettings& settings)
    : settings(settings),
      frame(settings.columns.transformSize),
      bins(ColumnBandBins(settings.band, settings.columns)),
      detector(settings) {}

std::vector<DetectedEvent> SoundDetector::Follow(const HeldSound& sound) {
    // Stops short of the recorded end by the filter's reach: a column computed sooner would be
    // filtered without the samples still to arrive.
    return ColumnsUpTo(sound, sound.recorded - AntiAliasReach(settings.columns.stride));
}

std::vector<DetectedEvent> SoundDetector::Finish(const HeldSound& sound) {
    std::vector<DetectedEvent> told = ColumnsUpTo(sound, sound.recorded);
    for (const DetectedEvent& event : detector.Finish()) told.push_back(event);
    return told;
}

// Every column whose span ends at lastReadable or before.
std::vector<DetectedEvent> SoundDetector::ColumnsUpTo(const HeldSound& sound, int64_t lastReadable) {
    std::vector<DetectedEvent> told;
    frame.SetSound(sound.held, sound.recorded - sound.firstHeld);
    const ColumnSettings& c = settings.columns;
    // Feed raises Columns(), so the start worked out after each pass is the next column's.
    for (int64_t start = settings.ColumnStart(detector.Columns()); start + c.Span() <= lastReadable;
         start = settings.ColumnStart(detector.Columns())) {
        frame.Transform(sound.held + (start - sound.firstHeld), c.stride);
        for (const DetectedEvent& event : detector.Feed(BandEnergy(frame, bins))) told.push_back(event);
    }
    return told;
}

int64_t SoundDetector::FirstNeeded() const {
    int64_t first = settings.ColumnStart(detector.Columns());
    if (const auto open = detector.OpenBegin()) first = std::min(first, *open);
    // The filter also reads before a column; near the take's start that would give a negative
    // sample, hence the 0.
    return std::max<int64_t>(0, first - AntiAliasReach(settings.columns.stride));
}
