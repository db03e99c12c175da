/*
 * Runs the frequency analysis and then the time analysis on one section, passes on the first
 * refusal, and otherwise bundles both results with the harmonics of the spectrum and the pulses of
 * the envelope.
 */
#include "SectionMeasurement.h"

Refusable<SectionMeasurement> MeasureSection(const SoundSection& section, const AnalysisSettings& settings) {
    const Refusable<FrequencyAnalysis> frequency = AnalyseFrequency(section, settings);
    if (frequency.IsRefused()) return frequency.GetRefusal();
    const Refusable<TimeAnalysis> time = AnalyseTime(section, settings);
    if (time.IsRefused()) return time.GetRefusal();
    return SectionMeasurement{section,
                              settings,
                              frequency.Get(),
                              FindHarmonics(frequency->spectrum),
                              time.Get(),
                              FindPulses(time->envelope, settings.pulses)};
}
