// Builds the time window's plot and table from an analysis.
#include "TimeContent.h"

#include "NumberText.h"

#include <QStringList>

namespace {

// Name and value stand in two columns, so Line("Pulses", "3") gives "Pulses<TAB>3".
QString Line(const char* name, const std::string& value) { return QString(name) + "\t" + QString::fromStdString(value); }

// Tabs go between fields only, so five fields give four tabs and the row has no empty last column.
QString Fields(std::initializer_list<std::string> fields) {
    QStringList joined;
    for (const std::string& field : fields) joined << QString::fromStdString(field);
    return joined.join('\t');
}

// The raw and the normalized view share this table: its peak and mean levels are the raw ones in
// both.
std::vector<QString> AverageLines(const EnvelopeMeasures& m) {
    return {Line("Time 5% (s)", SecondsText(m.t5)),   Line("Time 25% (s)", SecondsText(m.t25)),
            Line("Time 50% (s)", SecondsText(m.t50)), Line("Time 75% (s)", SecondsText(m.t75)),
            Line("Time 95% (s)", SecondsText(m.t95)), Line("Dur 90% (s)", SecondsText(m.dur90)),
            Line("Peak Time (s)", SecondsText(m.peakTime)), Line("Peak Level (dB)", DecibelText(m.peakRawDb)),
            Line("Mean Level (dB)", DecibelText(m.meanRawDb))};
}

// Three blocks follow one another in one list: two-column summary lines, five-column pulse rows
// and three-column interval rows. Both header rows are written even without pulses, so an empty
// analysis gives 9 lines; two pulses and one interval give 12.
std::vector<QString> PulseLines(const PulseAnalysis& p) {
    std::vector<QString> lines = {Line("Threshold (dB)", DecibelText(p.thresholdRawDb)),
                                  Line("Pulses", std::to_string(p.pulses.size())),
                                  Line("Pulse Rate (Hz)", RatioText(p.rate)),
                                  Line("Interval Mean (s)", SecondsText(p.intervalMean)),
                                  Line("Interval SD (s)", SecondsText(p.intervalSd)),
                                  Line("Duty Cycle", RatioText(p.dutyCycle)), Line("Jitter", RatioText(p.jitter)),
                                  "Start (s)\tEnd (s)\tDur (s)\tPeak (s)\tdB"};
    for (const Pulse& pulse : p.pulses) {
        lines.push_back(Fields({SecondsText(pulse.start), SecondsText(pulse.end), SecondsText(pulse.duration),
                                SecondsText(pulse.peakTime), DecibelText(pulse.peakRawDb)}));
    }
    lines.push_back("From\tInterval (s)\tGap (s)");
    for (const PulseInterval& interval : p.intervals) {
        // The index counts from 0 and the table from 1, so an interval whose from is 0 is shown as
        // starting at pulse 1.
        lines.push_back(Fields({std::to_string(interval.from + 1), SecondsText(interval.interval),
                                SecondsText(interval.gap)}));
    }
    return lines;
}

}  // namespace

QString TimeViewTitle(TimeView view) {
    switch (view) {
        case TimeView::kRaw: return "Raw Time Average";
        case TimeView::kNormalized: return "Normalized Time Average";
        case TimeView::kIntervals: return "Time Intervals";
    }
    return {};
}

PlotContent TimePlot(const BandEnvelope& envelope, const PulseAnalysis& pulses, TimeView view) {
    PlotContent plot;
    plot.frequency = false;
    // Only the raw view plots raw levels. Intervals takes the normalized levels and their unit, as
    // the normalized view does.
    const bool raw = view == TimeView::kRaw;
    plot.levelUnit = raw ? "dB re a full-scale sine in the band" : "dB re the section's maximum";
    plot.x = envelope.times;
    // One level is added for each energy value while x takes the times whole, so the two line up
    // only if the envelope holds as many times as energies.
    for (std::size_t m = 0; m < envelope.energy.size(); ++m) {
        plot.level.push_back(raw ? envelope.RawDb(m) : envelope.NormalizedDb(m));
    }
    // An empty vector has no front or back; the plot then keeps the limits it was made with.
    if (!plot.x.empty()) {
        plot.xLow = plot.x.front();
        plot.xHigh = plot.x.back();
    }
    if (view == TimeView::kIntervals) {
        for (const Pulse& pulse : pulses.pulses) plot.spans.push_back({pulse.start, pulse.end});
    }
    return plot;
}

std::vector<QString> TimeTable(const EnvelopeMeasures& measures, const PulseAnalysis& pulses, TimeView view) {
    if (view == TimeView::kIntervals) return PulseLines(pulses);
    return AverageLines(measures);
}
