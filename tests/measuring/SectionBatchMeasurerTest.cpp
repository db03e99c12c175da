// The command line's measurement, run as a user runs it: the built program
// with no display. What it prints must be what the analyses give for the same
// section and settings, worked out here from the file's samples by hand.
#include "MeasurementText.h"
#include "ProgramRun.h"
#include "SelectionTable.h"
#include "SoundFileReader.h"
#include "SoundFiles.h"
#include "UnreadableFiles.h"
#include "analysis/AnalysisSignals.h"
#include "analysis/TabSeparatedReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sndfile.h>

namespace {

using namespace testsound;

// Writes generated sound files to a temporary folder, runs the built program on them as a separate
// process, and checks its exit status, standard output and error output. For successful runs the
// expected text comes from reading the file back with SoundFileReader, measuring the section in
// this process and formatting the result. For failing runs the cases pair an argument list with a
// status and a piece of the message. Both kinds go through Measure, and the files must be written
// before it is called.
constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kFlac16 = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
// Output cases end at 1.5 s or earlier; the failure case from 1 to 2 s relies on the file ending
// before 2 s.
constexpr double kFileSeconds = 1.5;

// The build supplies the folder as a string literal, which the compiler joins to the program's
// name.
ProgramRun Measure(const QStringList& arguments) { return RunProgram(TARVOLIN_BINARY_DIR "/TarvolinLive", arguments); }

// Pulses of a 200 Hz harmonic call over a little noise, so that every column
// of the table has a number.
std::vector<double> Call(double rate) {
    std::vector<double> x(std::size_t(kFileSeconds * rate), 0.0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / rate;
        // The first 0.1 s of every 0.3 s is silent, so calls of 0.2 s start at 0.1, 0.4, 0.7, 1.0
        // and 1.3 s.
        if (std::fmod(t, 0.3) < 0.1) continue;
        // Partials 1 to 29 (5800 Hz) are summed, as 30 * 200 is not below 6000. With amplitudes
        // 6000 / k they form a band-limited sawtooth that peaks below about 1.86 * 6000 = 11160,
        // well inside 16 bits. The phase of k radians shifts the whole wave by one radian of the
        // fundamental and leaves its shape alone.
        for (int k = 1; k * 200.0 < 6000.0; ++k) x[i] += 6000.0 / k * std::sin(2.0 * std::numbers::pi * k * 200.0 * t + k);
    }
    // Noise is added after the calls and over the whole length, so the gaps are quiet but not
    // digital silence.
    AddWhiteNoise(x, 5.0, 2);
    return x;
}

// The call as a file of the format; a second channel, where there is one,
// holds it at half the level.
bool WriteCall(const QString& path, const SoundFileFormat& format) {
    // The call is generated at the file's own rate, so it lasts 1.5 s at 48000 Hz as well. With
    // two channels a sample of 8000 is written as 8000, 4000; the division truncates odd values
    // towards zero.
    const std::vector<int16_t> mono = Recorded(Call(format.rate));
    std::vector<int16_t> interleaved;
    for (int16_t sample : mono)
        for (int c = 0; c < format.channels; ++c) interleaved.push_back(int16_t(sample / (c + 1)));
    return WriteSoundFile16(path, format, interleaved);
}

// The file as Open reads it.
std::vector<int16_t> ReadBack(const QString& path) {
    // The reader fills a buffer of fixed capacity, here ten seconds for files of 1.5 s. The vector
    // is cut to the number of samples read afterwards.
    std::vector<int16_t> samples(std::size_t(10 * SoundSection::sSampleRate));
    SoundFileReader reader;
    // EXPECT is used since ASSERT cannot return from a function with a result; a failed read is
    // recorded and the function goes on.
    EXPECT_EQ(reader.Read(path, samples.data(), int64_t(samples.size()), {}), SoundFileReader::kRead);
    samples.resize(std::size_t(reader.GetNumSamples()));
    return samples;
}

// Each test has its own temporary folder, deleted with the fixture, so equal file names in
// different cases do not collide.
class MeasureCommand : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder.filePath(name); }
    QTemporaryDir folder;
};

// Selects the formatter for the expected text; it has to agree with the --spectrum or --envelope
// in the case's options, and kTable stands for neither being given.
enum class Printed { kTable, kSpectrum, kEnvelope };

// A command line and the section and settings it must be measured with.
struct OutputCase {
    const char* name;
    // Holds just the extra options; the test itself puts --measure with the times before them and
    // the file after them.
    QStringList options;
    double begin, end;
    FrequencyBand band;
    // The transform of the frequency analysis, set by --analysis-transform. It is separate from
    // the columns' transform below, so one can change while the other keeps its default.
    int analysisTransformSize;
    // Given as transform, bandwidth, and the distance between columns worked out by hand. For 1024
    // points at bandwidth 4 and overlap 2 that is 1024 * 4 / 2 = 2048; for 16384 at bandwidth 1
    // and overlap 16 it is 1024.
    ColumnSettings columns;
    Printed printed;
    const char* file;
    SoundFileFormat format;
};

class MeasureOutput : public MeasureCommand, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(MeasureOutput, IsWhatTheAnalysesGiveForTheSameSection) {
    const OutputCase& c = GetParam();
    const QString file = Path(c.file);
    ASSERT_TRUE(WriteCall(file, c.format));
    // The expected values start from the samples read back, not from the generated ones, because a
    // stereo file at 48000 Hz does not hold the same samples that the reader delivers.
    const std::vector<int16_t> take = ReadBack(file);
    AnalysisSettings settings;
    settings.frequency.transformSize = c.analysisTransformSize;
    settings.columns = c.columns;
    const Refusable<SectionMeasurement> m = MeasureSection(Include(take, c.begin, c.end, c.band.low, c.band.high), settings);
    // The refusal must be ruled out before m.Get() is used below; its text goes into the failure
    // message.
    ASSERT_FALSE(m.IsRefused()) << RefusalText(m.GetRefusal());
    // The texts are headed with the bare file name although the program is given the full path, so
    // its output must not contain the folder.
    const std::string expected = c.printed == Printed::kTable      ? SelectionTableText(m.Get())
                                 : c.printed == Printed::kSpectrum ? FrequencyText(c.file, m.Get())
                                                                   : TimeText(c.file, m.Get());
    // Ten significant digits keep 0.1234567 intact. QString's default of six would pass 0.123457
    // and measure a slightly different section.
    const ProgramRun run = Measure(QStringList{"--measure", QString::number(c.begin, 'g', 10),
                                           QString::number(c.end, 'g', 10)} + c.options + QStringList{file});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // A successful run must leave the error output empty, warnings included.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.toStdString(), expected);
}

// Without --band the band is the main window's: 0 Hz to the centre of bin
// N/2 - 1 at the transform N and bandwidth B, and the columns lie N * B / V
// samples apart from the file's first sample at the overlap V (2 unless
// given).
constexpr double kTopAt128By2 = 63 * 44100.0 / 256;    // 10852.734 Hz
// The bins lie 44100 / (N * B) apart: 1024 * 4 = 4096, and the top one is 1024 / 2 - 1 = 511.
constexpr double kTopAt1024By4 = 511 * 44100.0 / 4096;  // 5501.733 Hz
constexpr double kTopAt16384By1 = 8191 * 44100.0 / 16384;  // 22047.308 Hz
constexpr SoundFileFormat kWav{kWav16, 44100, 1};

// The cases vary each option against the defaults of transform 128, bandwidth 2 and overlap 2. One
// section of 0.1 s has 4410 samples, fewer than its analysis transform of 32768, and is still
// measured; a section is refused for being shorter than a column, not for this. The last case
// covers another format, rate and channel count.
INSTANTIATE_TEST_SUITE_P(
    SectionBatchMeasurer, MeasureOutput,
    ::testing::Values(
        OutputCase{"TableAtTheDefaults", {}, 0.25, 1.25, {0, kTopAt128By2}, 4096, {128, 2, 128, 0}, Printed::kTable,
                   "take.wav", kWav},
        OutputCase{"TableWithEverySetting",
                   {"--band", "150", "5000", "--analysis-transform", "2048", "--transform", "256", "--bandwidth", "1"},
                   0.1234567, 1.4, {150, 5000}, 2048, {256, 1, 128, 0}, Printed::kTable, "take.wav", kWav},
        OutputCase{"TableLongestColumnsWidestStride", {"--transform", "1024", "--bandwidth", "4"}, 0.0, 1.5,
                   {0, kTopAt1024By4}, 4096, {1024, 4, 2048, 0}, Printed::kTable, "take.wav", kWav},
        OutputCase{"TableLongestTransformAtOverlap16", {"--transform", "16384", "--overlap", "16", "--bandwidth", "1"},
                   0.0, 1.5, {0, kTopAt16384By1}, 4096, {16384, 1, 1024, 0}, Printed::kTable, "take.wav", kWav},
        OutputCase{"TimeTextAtOverlap4", {"--envelope", "--overlap", "4"}, 0.2, 1.3, {0, kTopAt128By2}, 4096,
                   {128, 2, 64, 0}, Printed::kEnvelope, "take.wav", kWav},
        OutputCase{"SectionShorterThanTheAnalysisTransform", {"--analysis-transform", "32768"}, 0.5, 0.6,
                   {0, kTopAt128By2}, 32768, {128, 2, 128, 0}, Printed::kTable, "take.wav", kWav},
        OutputCase{"FrequencyText", {"--spectrum", "--band", "100", "8000"}, 0.2, 1.3, {100, 8000}, 4096,
                   {128, 2, 128, 0}, Printed::kSpectrum, "take.wav", kWav},
        OutputCase{"TimeText", {"--envelope", "--transform", "64", "--bandwidth", "1"}, 0.2, 1.3,
                   {0, 31 * 44100.0 / 64}, 4096, {64, 1, 32, 0}, Printed::kEnvelope, "take.wav", kWav},
        OutputCase{"StereoFlacAt48kHzReadAsOpenReadsIt", {}, 0.25, 1.25, {0, kTopAt128By2}, 4096, {128, 2, 128, 0},
                   Printed::kTable, "take.flac", {kFlac16, 48000, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A tab-separated reader finds the selection table's header, one numbered
// row of as many fields, and the call's own numbers in it.
TEST_F(MeasureCommand, PrintsATableATabSeparatedReaderLoads) {
    ASSERT_TRUE(WriteCall(Path("take.wav"), kWav));
    // The section starts in the gap from 0.3 to 0.4 s, so its first call is whole, and ends 0.05 s
    // into the call that starts at 1.3 s. The band holds all 29 partials.
    const ProgramRun run = Measure({"--measure", "0.35", "1.35", "--band", "100", "8000", Path("take.wav")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_TRUE(run.out.endsWith('\n'));
    const Rows rows = ReadRows(run.out.toStdString());
    // The header and one row; asserted because both are indexed below.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], SelectionTableColumns());
    const std::vector<std::string>& row = rows[1];
    ASSERT_EQ(row.size(), SelectionTableColumns().size());
    std::map<std::string, double> value;
    for (std::size_t i = 0; i < row.size(); ++i) {
        // This column holds text, and std::stod would throw on it.
        if (SelectionTableColumns()[i] == "View") continue;
        std::size_t used = 0;
        value[SelectionTableColumns()[i]] = std::stod(row[i], &used);
        // std::stod stops at the first character that is not part of a number, so a field such as
        // "12x" would convert. Comparing the length used with the field's size requires the entire
        // field to be numeric.
        EXPECT_EQ(used, row[i].size()) << SelectionTableColumns()[i] << ": " << row[i];
    }
    EXPECT_EQ(row[0], "1");
    // Exact comparison is meant: the printed text must parse to the same double as the literal
    // 0.35.
    EXPECT_EQ(value["Begin Time (s)"], 0.35);
    EXPECT_EQ(value["End Time (s)"], 1.35);
    EXPECT_EQ(value["Low Freq (Hz)"], 100.0);
    EXPECT_EQ(value["High Freq (Hz)"], 8000.0);
    // The first partial is the strongest, 6000 against 3000 for the second, so the peak and the
    // fundamental are both 200 Hz.
    EXPECT_NEAR(value["Peak Freq (Hz)"], 200.0, 1.0);
    EXPECT_NEAR(value["F0 (Hz)"], 200.0, 1.0);
    // The call starts at 0.4, 0.7, 1.0 and 1.3 s inside the section.
    EXPECT_EQ(value["Pulses"], 4);
    // Four starts give three intervals, (1.3 - 0.4) / 3 = 0.3 s. The tolerance is just above one
    // default column step, 128 / 44100 = 0.0029 s.
    EXPECT_NEAR(value["Interval Mean (s)"], 0.3, 0.003);
}

// Every bad argument gives status 2, a file that cannot be measured status 1;
// either way one line on the error output that says what is wrong, and
// nothing on the standard output.
struct FailureCase {
    const char* name;
    QStringList arguments;  // FILE stands for a good 1.5 s sound file; *.wav and *.txt for the files made here
    int status;
    // A fragment to look for in the error line; for bad values it is usually the option with its
    // value as typed.
    const char* says;
};

class MeasureFailure : public MeasureCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MeasureFailure, GivesOneLineAndItsStatus) {
    // Every case gets the good file and the unreadable ones, even when it names none, so a failure
    // comes from the arguments under test and not from the set-up.
    ASSERT_TRUE(WriteCall(Path("take.wav"), kWav));
    ASSERT_TRUE(MakeUnreadableFiles(folder.path()));
    // The placeholders become paths in this test's folder just before the run, as the folder is
    // not known when the cases are registered.
    ExpectOneLineRefusal(Measure(WithFilePaths(folder.path(), GetParam().arguments)), GetParam().status,
                         GetParam().says);
}

// Some refusals depend on sizes: 0.005 s is 220 samples, under the 256 of a default column, and
// 0.3 s is 13230, under 16384 * 2. With transform 16 the bins lie 44100 / 32 = 1378 Hz apart, so
// none falls between 100 and 200 Hz. A transform of 32768 is too long for columns but valid for
// the analysis, whose case uses 65536. A section past the end gives status 1, not 2, since its
// times are valid in themselves and only the file's length rules them out.
INSTANTIATE_TEST_SUITE_P(
    SectionBatchMeasurer, MeasureFailure,
    ::testing::Values(
        FailureCase{"NoTimes", {"--measure"}, 2, "BEGIN and END"},
        FailureCase{"OneTime", {"--measure", "1"}, 2, "BEGIN and END"},
        FailureCase{"TimeNotANumber", {"--measure", "0", "soon", "FILE"}, 2, "--measure 0 soon"},
        FailureCase{"TimeInfinite", {"--measure", "0", "inf", "FILE"}, 2, "--measure 0 inf"},
        FailureCase{"TimeNotANumberAtAll", {"--measure", "nan", "1", "FILE"}, 2, "--measure nan 1"},
        FailureCase{"BeginNegative", {"--measure", "-1", "1", "FILE"}, 2, "--measure -1 1"},
        FailureCase{"EndBeforeBegin", {"--measure", "1", "0.5", "FILE"}, 2, "--measure 1 0.5"},
        FailureCase{"EmptySection", {"--measure", "1", "1", "FILE"}, 2, "--measure 1 1"},
        FailureCase{"ShorterThanOneColumn", {"--measure", "0", "0.005", "FILE"}, 2, "shorter than one transform"},
        FailureCase{"BandOneValue", {"--measure", "0", "1", "--band", "100", "FILE"}, 2, "--band 100"},
        FailureCase{"BandUpsideDown", {"--measure", "0", "1", "--band", "5000", "100", "FILE"}, 2, "--band 5000 100"},
        FailureCase{"BandNegative", {"--measure", "0", "1", "--band", "-5", "100", "FILE"}, 2, "--band -5 100"},
        FailureCase{"BandAboveHalfTheRate", {"--measure", "0", "1", "--band", "100", "30000", "FILE"}, 2,
                    "--band 100 30000"},
        FailureCase{"BandBetweenTheColumnsBins", {"--measure", "0", "1", "--band", "100", "200", "--transform", "16", "FILE"},
                    2, "no frequency bin"},
        FailureCase{"AnalysisTransformTooShort", {"--measure", "0", "1", "--analysis-transform", "128", "FILE"}, 2,
                    "--analysis-transform 128"},
        FailureCase{"AnalysisTransformTooLong", {"--measure", "0", "1", "--analysis-transform", "65536", "FILE"}, 2,
                    "--analysis-transform 65536"},
        FailureCase{"AnalysisTransformNotAPowerOfTwo", {"--measure", "0", "1", "--analysis-transform", "5000", "FILE"},
                    2, "--analysis-transform 5000"},
        FailureCase{"TransformNotAPowerOfTwo", {"--measure", "0", "1", "--transform", "100", "FILE"}, 2,
                    "--transform 100"},
        FailureCase{"TransformTooLong", {"--measure", "0", "1", "--transform", "32768", "FILE"}, 2,
                    "--transform 32768: the transform size must be a power of two from 16 to 16384"},
        FailureCase{"TransformNotAPowerOfTwo2000", {"--measure", "0", "1", "--transform", "2000", "FILE"}, 2,
                    "--transform 2000: the transform size must be a power of two from 16 to 16384"},
        FailureCase{"OverlapThree", {"--measure", "0", "1", "--overlap", "3", "FILE"}, 2,
                    "--overlap 3: the overlap must be 2, 4, 8 or 16"},
        FailureCase{"OverlapOne", {"--measure", "0", "1", "--overlap", "1", "FILE"}, 2,
                    "--overlap 1: the overlap must be 2, 4, 8 or 16"},
        FailureCase{"OverlapThirtyTwo", {"--measure", "0", "1", "--overlap", "32", "FILE"}, 2,
                    "--overlap 32: the overlap must be 2, 4, 8 or 16"},
        FailureCase{"OverlapNotANumber", {"--measure", "0", "1", "--overlap", "half", "FILE"}, 2,
                    "--overlap half: the overlap must be 2, 4, 8 or 16"},
        FailureCase{"OverlapMissing", {"--measure", "0", "1", "FILE", "--overlap"}, 2, "overlap"},
        FailureCase{"ShorterThanOneLongestColumn", {"--measure", "0", "0.3", "--transform", "16384", "FILE"}, 2,
                    "shorter than one transform"},
        FailureCase{"TransformMissing", {"--measure", "0", "1", "FILE", "--transform"}, 2, "transform"},
        FailureCase{"BandwidthThree", {"--measure", "0", "1", "--bandwidth", "3", "FILE"}, 2, "--bandwidth 3"},
        FailureCase{"SpectrumAndEnvelope", {"--measure", "0", "1", "--spectrum", "--envelope", "FILE"}, 2, "choose one"},
        FailureCase{"SpectrumWithAValue", {"--measure", "0", "1", "--spectrum=yes", "FILE"}, 2, "spectrum"},
        FailureCase{"UnknownOption", {"--measure", "0", "1", "--frobnicate", "FILE"}, 2, "frobnicate"},
        FailureCase{"NoFile", {"--measure", "0", "1"}, 2, "sound file"},
        FailureCase{"TwoFiles", {"--measure", "0", "1", "FILE", "FILE"}, 2, "one sound file"},
        FailureCase{"FileMissing", {"--measure", "0", "1", "nowhere.wav"}, 1, "nowhere.wav"},
        FailureCase{"FileEmpty", {"--measure", "0", "1", "empty.wav"}, 1, "empty"},
        FailureCase{"FileIsAFolder", {"--measure", "0", "1", "folder.wav"}, 1, "folder"},
        FailureCase{"FileNotSound", {"--measure", "0", "1", "plain.txt"}, 1, "not a sound file"},
        FailureCase{"FileCutShort", {"--measure", "0", "0.5", "cut.wav"}, 1, "truncated"},
        FailureCase{"SectionPastTheFilesEnd", {"--measure", "1", "2", "FILE"}, 1, "past the recorded end"},
        FailureCase{"SectionAnHourPastTheFilesEnd", {"--measure", "3600", "3601", "FILE"}, 1, "past the recorded end"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
