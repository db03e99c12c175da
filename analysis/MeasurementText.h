// The exported texts of the frequency and the time analyses: tab-separated
// UTF-8 with "\n" line ends. First one "# name<TAB>value" line per parameter
// (source, section times and band, Include or Exclude, transform, window,
// overlap or hop, frame or column count, level reference, threshold), then a
// header row with units and one data row per bin or column, then, after an
// empty line, a "Measurement<TAB>Value" table, and after another empty line the
// harmonics or the pulses with their own header row.
#pragma once

#include "AnalysisSettings.h"
#include "FrequencyAnalysis.h"
#include "Harmonics.h"
#include "Pulses.h"
#include "SectionMeasurement.h"
#include "SoundSection.h"
#include "TimeAnalysis.h"

#include <optional>
#include <string>

// What every text says first: where the sound came from (a file name, or a
// name for the take) and what was measured with which settings.
struct TextHeading {
    std::string source;
    SoundSection section;
    AnalysisSettings settings;
};

std::string FrequencyText(const TextHeading& heading, const FrequencyAnalysis& frequency,
                          const std::optional<HarmonicAnalysis>& harmonics);
std::string TimeText(const TextHeading& heading, const TimeAnalysis& time, const PulseAnalysis& pulses);

// The same, from a whole measurement.
std::string FrequencyText(const std::string& source, const SectionMeasurement& measurement);
std::string TimeText(const std::string& source, const SectionMeasurement& measurement);

// The fields joined by tabs, ending the line.
std::string TabLine(std::initializer_list<std::string> fields);
