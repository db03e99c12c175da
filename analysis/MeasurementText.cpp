/*
 * Builds the tab-separated texts of the frequency and time analyses: a block of parameters, a
 * table with a row per bin or column, a table of measures, and a closing list of harmonics or
 * pulses. The helpers return whole lines, each with its line end, so the public functions have
 * only to join them in order and add an empty line between tables. The overloads that take a
 * SectionMeasurement make a heading from it and call the fuller ones.
 */
#include "MeasurementText.h"

#include "NumberText.h"

namespace {

// The leading "# " sets parameter lines apart from the table rows, which follow with no empty line
// between.
std::string Parameter(const std::string& name, const std::string& value) { return TabLine({"# " + name, value}); }

std::string ModeText(const SoundSection& section) {
    if (section.mode == SectionMode::kInclude) return "Include: inside the section";
    // The section's own times, printed just above, do not bound the sound measured in this mode,
    // so the shown range is given too.
    return "Exclude: the shown time range (" + SecondsText(SampleTime(double(section.shown.begin))) + " s to " +
           SecondsText(SampleTime(double(section.shown.end))) + " s) outside the section, within its band";
}

std::string SectionLines(const TextHeading& h) {
    const SoundSection& s = h.section;
    return Parameter("Source", h.source) + Parameter("Section begin (s)", SecondsText(SampleTime(double(s.time.begin)))) +
           Parameter("Section end (s)", SecondsText(SampleTime(double(s.time.end)))) +
           Parameter("Band low (Hz)", HertzText(s.band.low)) + Parameter("Band high (Hz)", HertzText(s.band.high)) +
           Parameter("Measured", ModeText(s));
}

std::string FramesText(const BandSpectrum& spectrum) {
    // Short pieces turn the value from a plain number into a phrase such as "2 zero-padded
    // (shorter than the transform)", so a reader of the text cannot count on a number here.
    if (!spectrum.zeroPadded) return std::to_string(spectrum.numFrames);
    return std::to_string(spectrum.numFrames) + " zero-padded (shorter than the transform)";
}

std::string FrequencyParameters(const TextHeading& h, const BandSpectrum& spectrum) {
    return SectionLines(h) + Parameter("Transform size (points)", std::to_string(spectrum.transformSize)) +
           Parameter("Bin width (Hz)", HertzText(spectrum.binWidth)) + Parameter("Window", "Hann (periodic)") +
           Parameter("Overlap", "50 %") + Parameter("Frames", FramesText(spectrum)) +
           Parameter("Level reference", "0 dB = a sine of amplitude 32767 centred on a bin") +
           Parameter("Normalized level", "0 dB = the section's peak") +
           Parameter("Fundamental method", kFundamentalMethod);
}

std::string SpectrumRows(const BandSpectrum& s) {
    std::string rows = TabLine({"Frequency (Hz)", "Level (dB)", "Normalized (dB)"});
    for (std::size_t i = 0; i < s.power.size(); ++i)
        rows += TabLine({HertzText(s.Frequency(i)), DecibelText(s.RawDb(i)), DecibelText(s.NormalizedDb(i))});
    return rows;
}

std::string SpectrumMeasureRows(const SpectrumMeasures& m, const std::optional<HarmonicAnalysis>& harmonics) {
    // Without a fundamental, F0 and HNR are written from NaN, as unmeasured values are, instead of
    // being dropped. The table thus keeps the same rows in the same order for every section, and
    // texts can be compared row by row.
    const double none = SpectrumMeasures::sNone;
    return TabLine({"Measurement", "Value"}) + TabLine({"Peak Freq (Hz)", HertzText(m.peakFrequency)}) +
           TabLine({"Peak Level (dB)", DecibelText(m.peakRawDb)}) + TabLine({"Freq 5% (Hz)", HertzText(m.f5)}) +
           TabLine({"Freq 25% (Hz)", HertzText(m.q25)}) + TabLine({"Center Freq (Hz)", HertzText(m.centre)}) +
           TabLine({"Freq 75% (Hz)", HertzText(m.q75)}) + TabLine({"Freq 95% (Hz)", HertzText(m.f95)}) +
           TabLine({"BW 90% (Hz)", HertzText(m.bw90)}) + TabLine({"IQR BW (Hz)", HertzText(m.iqr)}) +
           TabLine({"Centroid (Hz)", HertzText(m.centroid)}) + TabLine({"Spread (Hz)", HertzText(m.spread)}) +
           TabLine({"Skewness", RatioText(m.skewness)}) + TabLine({"Kurtosis", RatioText(m.kurtosis)}) +
           TabLine({"Entropy (bits)", RatioText(m.entropyBits)}) +
           TabLine({"Entropy (norm)", RatioText(m.entropyNormalized)}) + TabLine({"Flatness", RatioText(m.flatness)}) +
           TabLine({"F0 (Hz)", HertzText(harmonics ? harmonics->f0 : none)}) +
           TabLine({"HNR (dB)", DecibelText(harmonics ? harmonics->hnrDb : none)});
}

std::string HarmonicRows(const std::optional<HarmonicAnalysis>& harmonics) {
    // One line of two fields takes the place of the table, header included, so the text states
    // that the search found nothing.
    if (!harmonics) return TabLine({"Harmonics", "no fundamental found"});
    std::string rows = TabLine({"Harmonic", "Expected (Hz)", "Frequency (Hz)", "Level (dB)", "Deviation (cents)"});
    // Numbers start at the first harmonic inside the band, which need not be 1: with f0 = 200 Hz
    // and a band from 500 Hz the first row is harmonic 3, expected at 600 Hz.
    for (const Harmonic& h : harmonics->harmonics)
        rows += TabLine({std::to_string(h.number), HertzText(h.expectedFrequency), HertzText(h.frequency),
                         DecibelText(h.rawDb), FixedText(h.cents, 2)});
    return rows;
}

std::string TimeParameters(const TextHeading& h, const TimeAnalysis& time, const PulseAnalysis& pulses) {
    // The column and pulse settings come from the results themselves and not from the heading, so
    // the text names the values kept with the numbers it lists.
    const ColumnSettings& c = time.envelope.columns;
    const PulseSettings& p = pulses.settings;
    // The hop is given in samples and in seconds. The second form treats it as a position counted
    // from sample 0: at 44100 samples a second, a hop of 441 is 0.01 s.
    return SectionLines(h) + Parameter("Transform size (points)", std::to_string(c.transformSize)) +
           Parameter("Sample step (bandwidth)", std::to_string(c.stride)) + Parameter("Window", "Hann (periodic)") +
           Parameter("Hop (samples)", std::to_string(c.hop)) + Parameter("Hop (s)", SecondsText(SampleTime(double(c.hop)))) +
           Parameter("Columns", std::to_string(time.envelope.times.size())) +
           Parameter("Column time", "the centre of its transform") +
           Parameter("Level reference", "0 dB = the band energy of a sine of amplitude 32767 centred on a bin of the band") +
           Parameter("Normalized level", "0 dB = the section's maximum") +
           Parameter("Threshold (dB below the maximum)", DecibelText(p.thresholdDb)) +
           Parameter("Threshold (dB)", DecibelText(pulses.thresholdRawDb)) +
           Parameter("Pulse end (dB below the threshold)", DecibelText(PulseSettings::sHysteresisDb)) +
           Parameter("Minimum pulse length (s)", SecondsText(p.minimumLength)) +
           Parameter("Minimum gap (s)", SecondsText(p.minimumGap));
}

std::string EnvelopeRows(const BandEnvelope& e) {
    std::string rows = TabLine({"Time (s)", "Level (dB)", "Normalized (dB)"});
    // One index serves the times and both levels, so the envelope must hold a level for each of
    // its times.
    for (std::size_t m = 0; m < e.times.size(); ++m)
        rows += TabLine({SecondsText(e.times[m]), DecibelText(e.RawDb(m)), DecibelText(e.NormalizedDb(m))});
    return rows;
}

// Joins measures of the envelope with those of the pulses in one table. The pulse count is a plain
// whole number, so a section without pulses reads 0 there.
std::string TimeMeasureRows(const EnvelopeMeasures& m, const PulseAnalysis& p) {
    return TabLine({"Measurement", "Value"}) + TabLine({"Time 5% (s)", SecondsText(m.t5)}) +
           TabLine({"Time 25% (s)", SecondsText(m.t25)}) + TabLine({"Center Time (s)", SecondsText(m.t50)}) +
           TabLine({"Time 75% (s)", SecondsText(m.t75)}) + TabLine({"Time 95% (s)", SecondsText(m.t95)}) +
           TabLine({"Dur 90% (s)", SecondsText(m.dur90)}) + TabLine({"Peak Time (s)", SecondsText(m.peakTime)}) +
           TabLine({"Peak Level (dB)", DecibelText(m.peakRawDb)}) + TabLine({"Mean Level (dB)", DecibelText(m.meanRawDb)}) +
           TabLine({"Pulses", std::to_string(p.pulses.size())}) + TabLine({"Pulse Rate (Hz)", RatioText(p.rate)}) +
           TabLine({"Interval Mean (s)", SecondsText(p.intervalMean)}) +
           TabLine({"Interval SD (s)", SecondsText(p.intervalSd)}) + TabLine({"Duty Cycle", RatioText(p.dutyCycle)}) +
           TabLine({"Jitter", RatioText(p.jitter)});
}

// Each pulse with the interval and gap to the next pulse of its piece.
std::string PulseRows(const PulseAnalysis& p) {
    // Eight columns; each row below must give eight fields in this order.
    std::string rows = TabLine({"Pulse", "Start (s)", "End (s)", "Duration (s)", "Peak Time (s)", "Peak Level (dB)",
                                "Interval (s)", "Gap (s)"});
    // Walks the intervals in step with the pulses, which needs them sorted by their from index: an
    // entry out of order would not be matched, and would hold back those after it.
    std::size_t next = 0;
    for (std::size_t i = 0; i < p.pulses.size(); ++i) {
        const Pulse& pulse = p.pulses[i];
        std::string interval, gap;
        // The last pulse of a piece has no interval, and its two fields stay empty. With pulses 0
        // to 2 in one piece and 3 and 4 in the next, the intervals start from 0, 1 and 3, so
        // pulses 2 and 4 get none.
        if (next < p.intervals.size() && p.intervals[next].from == i) {
            interval = SecondsText(p.intervals[next].interval);
            gap = SecondsText(p.intervals[next].gap);
            ++next;
        }
        // The text counts pulses from 1, while the from index counts from 0.
        rows += TabLine({std::to_string(i + 1), SecondsText(pulse.start), SecondsText(pulse.end),
                         SecondsText(pulse.duration), SecondsText(pulse.peakTime), DecibelText(pulse.peakRawDb),
                         interval, gap});
    }
    return rows;
}

}  // namespace

std::string TabLine(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& field : fields) {
        // Tells the first field by its address, not its text, since two fields may be equal. An
        // empty field still gets its tab, so "5" and two empty fields give "5", two tabs and the
        // line end, and later columns stay in place. Fields are written as they are and must hold
        // no tab or line break.
        if (&field != fields.begin()) line += '\t';
        line += field;
    }
    return line + '\n';
}

std::string FrequencyText(const TextHeading& heading, const FrequencyAnalysis& frequency,
                          const std::optional<HarmonicAnalysis>& harmonics) {
    // Each part already ends its last line, so the added "\n" makes exactly one empty line.
    return FrequencyParameters(heading, frequency.spectrum) + SpectrumRows(frequency.spectrum) + "\n" +
           SpectrumMeasureRows(frequency.measures, harmonics) + "\n" + HarmonicRows(harmonics);
}

std::string TimeText(const TextHeading& heading, const TimeAnalysis& time, const PulseAnalysis& pulses) {
    return TimeParameters(heading, time, pulses) + EnvelopeRows(time.envelope) + "\n" +
           TimeMeasureRows(time.measures, pulses) + "\n" + PulseRows(pulses);
}

std::string FrequencyText(const std::string& source, const SectionMeasurement& m) {
    // The braces fill TextHeading in the order of its fields, so source, section and settings must
    // stay in that order.
    return FrequencyText({source, m.section, m.settings}, m.frequency, m.harmonics);
}

std::string TimeText(const std::string& source, const SectionMeasurement& m) {
    // Takes the time and pulse results from the same measurement as the heading, so the parameters
    // and the tables describe one section.
    return TimeText({source, m.section, m.settings}, m.time, m.pulses);
}
