// The selection table and the exported texts, read back by a plain
// tab-separated reader written here.
#include "AnalysisSignals.h"
#include "MeasurementText.h"
#include "NumberText.h"
#include "SelectionTable.h"
#include "TabSeparatedReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testsound;

// Binary mode keeps line ends as they were written, which the comparison of whole files needs. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A harmonic call of 200 Hz with three pulses, or plain noise.
std::vector<int16_t> Call(bool harmonic) {
    std::vector<double> x = Zeros(1.0);
    if (harmonic) {
        AddHarmonicSeries(x, 200.0, 6000.0, 6000.0, 3);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double t = double(i) / kRate;
            // The sound stays on from 0.1 to 0.2 s of each 0.3 s: pulses at 0.1, 0.4 and 0.7 s.
            // The next would start at 1.0 s, where the take ends, so there are three pulses and
            // two intervals of 0.3 s.
            if (!(std::fmod(t, 0.3) > 0.1 && std::fmod(t, 0.3) < 0.2)) x[i] = 0.0;
        }
    }
    // Added after the gating, so the gaps between the pulses hold faint noise and not plain zeros.
    AddWhiteNoise(x, harmonic ? 5.0 : 2000.0, 2);
    return Recorded(x);
}

SectionMeasurement Measured(const std::vector<int16_t>& take) {
    const Refusable<SectionMeasurement> m = MeasureSection(Include(take, 0.0, 1.0, 100.0, 8000.0), AnalysisSettings{});
    EXPECT_FALSE(m.IsRefused());
    return m.IsRefused() ? SectionMeasurement{} : m.Get();
}

// Each test gets its own fixture and so its own empty folder, which is removed with it. The folder
// must be declared before path, because members are initialized in that order and path is built
// from it.
class SelectionTable : public testing::Test {
protected:
    QTemporaryDir folder;
    QString path = folder.filePath("calls.txt");
    std::vector<int16_t> harmonic = Call(true), noise = Call(false);
};

TEST_F(SelectionTable, HasTheColumnsReadersExpect) {
    // Names and order are both compared. Programs that read the table find a column by its exact
    // heading, so a changed unit or space here is a change of format.
    const std::vector<std::string> expected = {
        "Selection", "View", "Channel", "Begin Time (s)", "End Time (s)", "Low Freq (Hz)", "High Freq (Hz)",
        "Peak Freq (Hz)", "Center Freq (Hz)", "Freq 5% (Hz)", "Freq 25% (Hz)", "Freq 75% (Hz)", "Freq 95% (Hz)",
        "BW 90% (Hz)", "IQR BW (Hz)", "Dur 90% (s)", "Peak Time (s)", "F0 (Hz)", "HNR (dB)", "Pulses",
        "Pulse Rate (Hz)", "Interval Mean (s)", "Interval SD (s)", "Duty Cycle", "Jitter", "Centroid (Hz)",
        "Spread (Hz)", "Skewness", "Kurtosis", "Entropy (bits)", "Entropy (norm)", "Flatness"};
    EXPECT_EQ(SelectionTableColumns(), expected);
}

TEST_F(SelectionTable, RowsAddedOneByOneReadBackAsOneNumberedTable) {
    const SectionMeasurement call = Measured(harmonic), background = Measured(noise);
    // An empty string means success; otherwise the text says what went wrong. The first call
    // starts the file and writes the headings, and the later ones add only a row: three calls make
    // four rows.
    ASSERT_EQ(AppendToSelectionTable(path, call), "");
    ASSERT_EQ(AppendToSelectionTable(path, background), "");
    ASSERT_EQ(AppendToSelectionTable(path, call), "");
    const Rows rows = ReadRows(ReadFile(path));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], SelectionTableColumns());
    const std::size_t columns = SelectionTableColumns().size();
    for (std::size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), columns);
        EXPECT_EQ(rows[r][0], std::to_string(r));
        EXPECT_EQ(rows[r][1], "Spectrogram 1");
        EXPECT_EQ(rows[r][2], "1");
    }
    // Finds a column by its heading, so the checks do not depend on positions. The name has to be
    // one of the headings, since one that is not found gives an index past the row's end.
    const auto column = [&](const char* name) {
        return std::size_t(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
    };
    EXPECT_DOUBLE_EQ(std::stod(rows[1][column("End Time (s)")]), 1.0);
    EXPECT_DOUBLE_EQ(std::stod(rows[1][column("High Freq (Hz)")]), 8000.0);
    // Half a unit of the third decimal, the most that rounding to three decimals can change.
    EXPECT_NEAR(std::stod(rows[1][column("Peak Freq (Hz)")]), call.frequency.measures.peakFrequency, 0.0005);
    EXPECT_NEAR(std::stod(rows[1][column("F0 (Hz)")]), 200.0, 1.0);
    EXPECT_EQ(rows[1][column("Pulses")], "3");
    EXPECT_NEAR(std::stod(rows[1][column("Interval Mean (s)")]), 0.3, 0.003);
    // A value that was not found leaves its field empty. A zero would read as a measurement, and a
    // field left out would shift the columns after it.
    EXPECT_EQ(rows[2][column("F0 (Hz)")], "") << "no fundamental in noise";
    EXPECT_EQ(rows[2][column("HNR (dB)")], "");
    EXPECT_EQ(rows[3], SelectionTableFields(3, call));
}

TEST_F(SelectionTable, NumbersOnFromTheLargestSelectionInTheFile) {
    const SectionMeasurement call = Measured(harmonic);
    std::string text = SelectionTableText(call);
    // Everything after the first line end is the row just written, and its first character is its
    // number, 1. Replacing that one character makes the file hold the selections 1 and 7.
    text += text.substr(text.find('\n') + 1).replace(0, 1, "7");  // a second row, renumbered by hand
    {
        // The unnamed stream is destroyed at the end of this statement, which writes and closes
        // the file before the next call opens it.
        std::ofstream(path.toStdString(), std::ios::binary) << text;
    }
    ASSERT_EQ(AppendToSelectionTable(path, call), "");
    const Rows rows = ReadRows(ReadFile(path));
    ASSERT_EQ(rows.size(), 4u);
    // One more than the largest number, not the count of rows, which would give 3 and could repeat
    // a number once rows have been deleted.
    EXPECT_EQ(rows[3][0], "8");
}

TEST_F(SelectionTable, LeavesAFileOfOtherColumnsAlone) {
    const std::string foreign = "Name\tValue\nthis\t1\n";
    {
        std::ofstream(path.toStdString(), std::ios::binary) << foreign;
    }
    EXPECT_NE(AppendToSelectionTable(path, Measured(harmonic)), "");
    // The text is compared whole, so a refused append may not even add a line end to the other
    // table.
    EXPECT_EQ(ReadFile(path), foreign);
}

TEST_F(SelectionTable, SaysWhyItCouldNotWrite) {
    EXPECT_NE(AppendToSelectionTable(folder.filePath("no such folder/calls.txt"), Measured(harmonic)), "");
}

// The parameter lines, then a table of one row per bin or column, then the
// measurements and the harmonics or pulses.
struct TextParts {
    std::vector<std::string> parameters;
    Rows data, measures, last;
};

// Blank lines divide the text. Lines before the first go to data, those up to the second to
// measures and any later ones to last. Parameter lines start with "# " and are taken out in any
// block, with only their name kept.
TextParts Parts(const std::string& text) {
    TextParts parts;
    std::istringstream in(text);
    int block = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# ", 0) == 0) parts.parameters.push_back(Fields(line.substr(2))[0]);
        else if (line.empty()) ++block;
        else (block == 0 ? parts.data : block == 1 ? parts.measures : parts.last).push_back(Fields(line));
    }
    return parts;
}

std::string Measure(const Rows& measures, const std::string& name) {
    for (const auto& row : measures)
        if (row[0] == name) return row[1];
    // A word no measurement has. An empty string would look like a value that was not found and
    // could pass for a match.
    return "missing";
}

TEST_F(SelectionTable, FrequencyTextHoldsTheSpectrumAndTheSameMeasurements) {
    const SectionMeasurement m = Measured(harmonic);
    const TextParts parts = Parts(FrequencyText("call.wav", m));
    for (const char* name : {"Source", "Section begin (s)", "Section end (s)", "Band low (Hz)", "Band high (Hz)",
                             "Measured", "Transform size (points)", "Window", "Overlap", "Frames", "Level reference"})
        EXPECT_NE(std::find(parts.parameters.begin(), parts.parameters.end(), name), parts.parameters.end()) << name;
    ASSERT_EQ(parts.data.size(), m.frequency.spectrum.power.size() + 1);
    EXPECT_EQ(parts.data[0], (std::vector<std::string>{"Frequency (Hz)", "Level (dB)", "Normalized (dB)"}));
    EXPECT_EQ(parts.data[1][0], HertzText(m.frequency.spectrum.Frequency(0)));
    // The number 1 fills only the Selection field, which is not compared. The rest must be the
    // same text in both exports, so the same rounding as well as the same value.
    const std::vector<std::string> row = SelectionTableFields(1, m);
    const std::vector<std::string>& columns = SelectionTableColumns();
    for (const char* name : {"Peak Freq (Hz)", "Center Freq (Hz)", "Freq 5% (Hz)", "F0 (Hz)", "HNR (dB)", "Flatness"}) {
        const std::size_t c = std::size_t(std::find(columns.begin(), columns.end(), name) - columns.begin());
        EXPECT_EQ(Measure(parts.measures, name), row[c]) << name;
    }
    ASSERT_TRUE(m.harmonics.has_value());
    // One row for each harmonic, plus the headings.
    EXPECT_EQ(parts.last.size(), m.harmonics->harmonics.size() + 1);
}

TEST_F(SelectionTable, TimeTextHoldsTheEnvelopeAndThePulses) {
    const SectionMeasurement m = Measured(harmonic);
    const TextParts parts = Parts(TimeText("call.wav", m));
    for (const char* name : {"Hop (samples)", "Columns", "Threshold (dB below the maximum)", "Level reference"})
        EXPECT_NE(std::find(parts.parameters.begin(), parts.parameters.end(), name), parts.parameters.end()) << name;
    ASSERT_EQ(parts.data.size(), m.time.envelope.times.size() + 1);
    EXPECT_EQ(parts.data[0][0], "Time (s)");
    EXPECT_EQ(Measure(parts.measures, "Pulses"), "3");
    // The headings and one row for each of the three pulses.
    ASSERT_EQ(parts.last.size(), 4u);
    // An interval stands in the row of the pulse it starts from, so row 1 holds the time from the
    // first onset to the second.
    EXPECT_EQ(parts.last[1][6], SecondsText(m.pulses.intervals[0].interval));
    EXPECT_EQ(parts.last[3][6], "") << "the last pulse has no interval";
}

TEST(NumberText, IsTheSameInEveryLocaleAndEmptyForNoNumber) {
    EXPECT_EQ(FixedText(1234.56789, 3), "1234.568");
    // Rounded to three decimals this is a negative zero, and the sign must go with the digits. NaN
    // gives an empty field, while minus infinity, the level of silence, keeps a text of its own.
    EXPECT_EQ(FixedText(-0.0001, 3), "0.000");
    EXPECT_EQ(FixedText(std::nan(""), 3), "");
    EXPECT_EQ(FixedText(-INFINITY, 3), "-inf");
}

}  // namespace
