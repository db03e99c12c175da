// Every measurement of a section at once: what the selection table, the
// command line and the exported texts report. The windows may call the single
// analyses instead; both give the same numbers, as this only composes them.
#pragma once

#include "AnalysisSettings.h"
#include "FrequencyAnalysis.h"
#include "Harmonics.h"
#include "Pulses.h"
#include "Refusable.h"
#include "SoundSection.h"
#include "TimeAnalysis.h"

#include <optional>

struct SectionMeasurement {
    SoundSection section;       // its samples pointer is valid only as long as the take is
    AnalysisSettings settings;
    FrequencyAnalysis frequency;
    std::optional<HarmonicAnalysis> harmonics;  // empty: no fundamental found
    TimeAnalysis time;
    PulseAnalysis pulses;
};

Refusable<SectionMeasurement> MeasureSection(const SoundSection& section, const AnalysisSettings& settings);
