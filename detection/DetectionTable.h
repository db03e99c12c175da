// The selection table of detected events: each event measured as the section
// of its time span and the detector's band, in the selection table's columns,
// with its Annotation ("detected") and its peak SNR in columns of their own
// after the band, where selection tables keep the user's columns.
#pragma once

#include "AnalysisSettings.h"
#include "BandEnergyDetector.h"
#include "Refusable.h"
#include "SectionMeasurement.h"
#include "SoundDetector.h"

#include <string>
#include <vector>

inline constexpr const char* kDetectedAnnotation = "detected";

// The header's column names, in order.
const std::vector<std::string>& DetectionTableColumns();

// One row's fields for the given Selection number.
std::vector<std::string> DetectionTableFields(int selection, const SectionMeasurement& measurement, double peakSnrDb);

// The event's section (its time span, the band) measured from the sound held
// around it, as a selection of the same span and band would be.
Refusable<SectionMeasurement> MeasureEvent(const DetectedEvent& event, const HeldSound& sound,
                                           const FrequencyBand& band, const AnalysisSettings& settings);
