// Builds the frequency window's plot and table from an analysis.
#include "FrequencyContent.h"

#include "NumberText.h"

namespace {

// Turns a spectrum, its measures and an optional harmonic analysis into the plot and the table
// lines for one of four views. The functions keep no state: the view passed in decides the level
// scale, the marks and which lines follow the two peak lines. The raw and normalized views
// therefore share one table and differ in their plots.
const RGBColor kPercentileColour{0xC0C0, 0x2020, 0x2020};
const RGBColor kHarmonicColour{0xD0D0, 0x7070, 0x0000};

// The tab makes two fields, which AnalysisWindow sets as a name and a value column.
QString Line(const char* name, const std::string& value) { return QString(name) + "\t" + QString::fromStdString(value); }

// The level is the raw one in every view, also where the plot shows levels relative to the
// section's peak.
std::vector<QString> PeakLines(const SpectrumMeasures& m) {
    return {Line("Peak Freq (Hz)", HertzText(m.peakFrequency)), Line("Peak Level (dB)", DecibelText(m.peakRawDb))};
}

// These fourteen lines follow the two peak lines. At 15 pixels each, the last baseline lies 240
// pixels below the table's top, and a shorter area loses lines from the end.
std::vector<QString> BandwidthLines(const SpectrumMeasures& m) {
    return {Line("Freq 5% (Hz)", HertzText(m.f5)),       Line("Freq 25% (Hz)", HertzText(m.q25)),
            Line("Center Freq (Hz)", HertzText(m.centre)), Line("Freq 75% (Hz)", HertzText(m.q75)),
            Line("Freq 95% (Hz)", HertzText(m.f95)),      Line("BW 90% (Hz)", HertzText(m.bw90)),
            Line("IQR BW (Hz)", HertzText(m.iqr)),        Line("Centroid (Hz)", HertzText(m.centroid)),
            Line("Spread (Hz)", HertzText(m.spread)),     Line("Skewness", RatioText(m.skewness)),
            Line("Kurtosis", RatioText(m.kurtosis)),      Line("Entropy (bits)", RatioText(m.entropyBits)),
            Line("Entropy (norm)", RatioText(m.entropyNormalized)), Line("Flatness", RatioText(m.flatness))};
}

// The method is named even when no fundamental was found, with a plain message in place of the
// figures. The number of lines varies with the harmonics found, which makes AnalysisWindow redraw
// the whole table.
std::vector<QString> HarmonicLines(const std::optional<HarmonicAnalysis>& harmonics) {
    std::vector<QString> lines = {Line("Method", kFundamentalMethod)};
    if (!harmonics) {
        lines.push_back("no fundamental found");
        return lines;
    }
    lines.push_back(Line("F0 (Hz)", HertzText(harmonics->f0)));
    lines.push_back(Line("HNR (dB)", DecibelText(harmonics->hnrDb)));
    // Four fields here and in the rows below, so heading and figures fall into the same four equal
    // columns.
    lines.push_back("k\tHz\tdB\tcents");
    for (const Harmonic& h : harmonics->harmonics) {
        lines.push_back(QString("%1\t%2\t%3\t%4")
                            .arg(h.number)
                            .arg(QString::fromStdString(HertzText(h.frequency)),
                                 QString::fromStdString(DecibelText(h.rawDb)),
                                 QString::fromStdString(FixedText(h.cents, 1))));
    }
    return lines;
}

std::vector<PlotMark> Marks(const SpectrumMeasures& m, const std::optional<HarmonicAnalysis>& harmonics,
                            FrequencyView view) {
    std::vector<PlotMark> marks;
    // The self-comparison fails only for NaN, so no percentile marks are made when f5 has no
    // value.
    if (view == FrequencyView::kBandwidth && m.f5 == m.f5) {
        marks = {{m.f5, "F5", kPercentileColour}, {m.centre, "C", kPercentileColour}, {m.f95, "F95", kPercentileColour}};
    }
    if (view == FrequencyView::kHarmonics && harmonics) {
        for (const Harmonic& h : harmonics->harmonics) marks.push_back({h.frequency, QString::number(h.number), kHarmonicColour});
    }
    return marks;
}

}  // namespace

QString FrequencyViewTitle(FrequencyView view) {
    switch (view) {
        case FrequencyView::kRaw: return "Raw Frequency Average";
        case FrequencyView::kNormalized: return "Normalized Frequency Average";
        case FrequencyView::kBandwidth: return "Frequency Bandwidth";
        case FrequencyView::kHarmonics: return "Frequency Harmonics";
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

PlotContent FrequencyPlot(const BandSpectrum& spectrum, const SpectrumMeasures& measures,
                          const std::optional<HarmonicAnalysis>& harmonics, FrequencyView view) {
    PlotContent plot;
    plot.frequency = true;
    const bool raw = view == FrequencyView::kRaw;
    plot.levelUnit = raw ? "dB re a full-scale sine" : "dB re the section's peak";
    // Frequency and level are appended in pairs, so one index serves both, as the pointer readout
    // requires.
    for (std::size_t i = 0; i < spectrum.power.size(); ++i) {
        plot.x.push_back(spectrum.Frequency(i));
        plot.level.push_back(raw ? spectrum.RawDb(i) : spectrum.NormalizedDb(i));
    }
    // An empty spectrum has no first or last frequency, so the plot keeps its default range.
    if (!plot.x.empty()) {
        plot.xLow = plot.x.front();
        plot.xHigh = plot.x.back();
    }
    plot.marks = Marks(measures, harmonics, view);
    return plot;
}

std::vector<QString> FrequencyTable(const SpectrumMeasures& measures, const std::optional<HarmonicAnalysis>& harmonics,
                                    FrequencyView view) {
    std::vector<QString> lines = PeakLines(measures);
    if (view == FrequencyView::kBandwidth) {
        const std::vector<QString> more = BandwidthLines(measures);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    if (view == FrequencyView::kHarmonics) {
        const std::vector<QString> more = HarmonicLines(harmonics);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}
