// What the time window shows of an analysed section: the band energy's plot,
// with the pulses under it, and the table of measurements, for each view.
#pragma once

#include "MeasurePlot.h"
#include "Pulses.h"
#include "TimeAnalysis.h"

#include <QString>

#include <vector>

enum class TimeView { kRaw, kNormalized, kIntervals };

QString TimeViewTitle(TimeView view);

// Raw plots dB re a full-scale sine in the band; the others 0 dB at the
// section's maximum. Intervals marks the pulses under the plot.
PlotContent TimePlot(const BandEnvelope& envelope, const PulseAnalysis& pulses, TimeView view);

// "name<TAB>value" lines: the time measures, or the pulses' summary, the
// pulses and their intervals.
std::vector<QString> TimeTable(const EnvelopeMeasures& measures, const PulseAnalysis& pulses, TimeView view);
