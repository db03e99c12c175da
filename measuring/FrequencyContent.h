// What the frequency window shows of an analysed section: the plot, with its
// marks, and the table of measurements, for each of the four views.
#pragma once

#include "FrequencyAnalysis.h"
#include "Harmonics.h"
#include "MeasurePlot.h"

#include <QString>

#include <optional>
#include <vector>

enum class FrequencyView { kRaw, kNormalized, kBandwidth, kHarmonics };

QString FrequencyViewTitle(FrequencyView view);

// Raw views plot dB re a full-scale sine; the others 0 dB at the peak.
// Bandwidth marks F5, centre and F95; Harmonics marks the harmonics found.
PlotContent FrequencyPlot(const BandSpectrum& spectrum, const SpectrumMeasures& measures,
                          const std::optional<HarmonicAnalysis>& harmonics, FrequencyView view);

// "name<TAB>value" lines, numbers written as the exported text writes them.
std::vector<QString> FrequencyTable(const SpectrumMeasures& measures, const std::optional<HarmonicAnalysis>& harmonics,
                                    FrequencyView view);
