// The command line's detection, run as a user runs it: the built program with
// no display. Its table must be what the detector and the analyses give for
// the same file worked out here with the whole file in memory; its errors
// get one line and their status; a file far longer than the take's 32
// minutes runs in little memory; and GNU parallel over a folder gives each
// file the table a single run gives.
#include "DetectionTable.h"
#include "ProgramRun.h"
#include "SelectionTable.h"
#include "SoundDetector.h"
#include "SoundFileReader.h"
#include "SoundFiles.h"
#include "UnreadableFiles.h"
#include "analysis/AnalysisSignals.h"
#include "analysis/TabSeparatedReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sndfile.h>

namespace detectcommandtest {

using namespace testsound;

// The adjacent literals join into one path, so the tests run the program from the build folder and
// need it built beforehand.
const QString kProgram = TARVOLIN_BINARY_DIR "/TarvolinLive";
constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
// At 128 points and a stride of 2 a bin is 44100 / 256 = 172.27 Hz wide, so the last of the 64
// bins, number 63, lies at 10852.7 Hz. That is the upper edge of the band when no band is given.
constexpr double kTopAt128By2 = 63 * 44100.0 / 256;

ProgramRun Detect(const QStringList& arguments) { return RunProgram(kProgram, QStringList{"--detect"} + arguments); }

// Harmonic calls of 0.15 s every 0.6 s from 5.3 s on, over noise, at the
// rate and channels of the format; a second channel holds half the level.
bool WriteCalls(const QString& path, const SoundFileFormat& format, unsigned seed) {
    // Long enough for six calls, at 5.3, 5.9, 6.5, 7.1, 7.7 and 8.3 s. The last ends at 8.45 s and
    // a seventh would start at 8.9 s, after the end. The row count in DetectOutput depends on this
    // length.
    const double seconds = 8.8;
    std::vector<double> x(std::size_t(seconds * format.rate), 0.0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / format.rate;
        // The remainder is the time since the latest call began: at 5.95 s it is 0.05 and the tone
        // sounds, at 5.5 s it is 0.2 and the sample stays zero until the noise is added.
        if (t < 5.3 || std::fmod(t - 5.3, 0.6) > 0.15) continue;
        // Nine harmonics, 700 to 6300 Hz, each weaker in proportion to its number; the strict
        // comparison leaves out 7000 Hz itself.
        for (int k = 1; k * 700.0 < 7000.0; ++k) x[i] += 4000.0 / k * std::sin(2.0 * std::numbers::pi * k * 700.0 * t);
    }
    AddWhiteNoise(x, 200.0, seed);
    const std::vector<int16_t> mono = Recorded(x);
    std::vector<int16_t> interleaved;
    for (int16_t sample : mono)
        for (int c = 0; c < format.channels; ++c) interleaved.push_back(int16_t(sample / (c + 1)));
    return WriteSoundFile16(path, format, interleaved);
}

// The table worked out with the whole file in memory, as Open reads it.
std::string ExpectedTable(const QString& path, const DetectorSettings& detector, int analysisTransform) {
    // Room for 20 s, more than twice what WriteCalls writes; the vector is cut to the samples
    // really read before the detector sees it, so no trailing zeros count as sound.
    std::vector<int16_t> take(std::size_t(20 * kRate));
    SoundFileReader reader;
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning void
    // and this one returns the table.
    EXPECT_EQ(reader.Read(path, take.data(), int64_t(take.size()), {}), SoundFileReader::kRead);
    take.resize(std::size_t(reader.GetNumSamples()));
    SoundDetector finder(detector);
    const HeldSound whole{take.data(), 0, int64_t(take.size())};
    // Finish has to follow Follow over the same samples: an event still open when the sound ends
    // is told only there. Its events are appended, so the rows keep the order in which they were
    // told.
    std::vector<DetectedEvent> events = finder.Follow(whole);
    for (const DetectedEvent& e : finder.Finish(whole)) events.push_back(e);
    AnalysisSettings analysis;
    // The measurements share the detector's columns, but their frequency transform has a length of
    // its own, which the command line sets with --analysis-transform.
    analysis.columns = detector.columns;
    analysis.frequency.transformSize = analysisTransform;
    std::string table = JoinedLine(DetectionTableColumns());
    int selection = 0;
    for (const DetectedEvent& e : events) {
        // Event bounds are sample indices and become seconds by kRate even for the 48 kHz file, so
        // the reader's samples must already be at kRate. The detector's band also limits the
        // measurement in frequency.
        const Refusable<SectionMeasurement> m = MeasureSection(Include(take, double(e.begin) / kRate,
                                                                       double(e.end) / kRate, detector.band.low,
                                                                       detector.band.high),
                                                               analysis);
        EXPECT_FALSE(m.IsRefused());
        table += JoinedLine(DetectionTableFields(++selection, m.Get(), e.peakSnrDb));
    }
    return table;
}

// Each test gets a fixture of its own and so a fresh folder, which is removed with its files when
// the test ends.
class DetectCommand : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder.filePath(name); }
    QTemporaryDir folder;
};

// The options and the detector settings say the same thing twice: the options go to the program,
// the settings to ExpectedTable. Change one without the other and the tables no longer agree.
struct OutputCase {
    const char* name;
    QStringList options;
    DetectorSettings detector;
    int analysisTransform;
    const char* file;
    SoundFileFormat format;
};

// Fields not given here keep the defaults of DetectorSettings, so the row without options also
// checks that the program starts from those same defaults.
DetectorSettings With(ColumnSettings columns, FrequencyBand band) {
    DetectorSettings s;
    s.columns = columns;
    s.band = band;
    return s;
}

// Mirrors the options of the EverySetting row. The overlap is given there as a divisor and here as
// a step: 256 points at a stride of 1 with overlap 8 give a column every 256 / 8 = 32 samples.
DetectorSettings EverySetting() {
    DetectorSettings s = With({256, 1, 32, 0}, {500.0, 8000.0});
    s.thresholdDb = 8.0;
    s.hysteresisDb = 2.0;
    s.minimumDuration = 0.02;
    s.maximumDuration = 5.0;
    s.minimumGap = 0.1;
    s.noiseSeconds = 2.0;
    s.noisePercentile = 10.0;
    return s;
}

// The parameter comes from WithParamInterface because DetectCommand is already a Test;
// TestWithParam would bring in a second Test base.
class DetectOutput : public DetectCommand, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(DetectOutput, IsTheTableOfTheWholeFileInMemory) {
    const OutputCase& c = GetParam();
    ASSERT_TRUE(WriteCalls(Path(c.file), c.format, 1));
    const std::string expected = ExpectedTable(Path(c.file), c.detector, c.analysisTransform);
    const ProgramRun run = Detect(c.options + QStringList{Path(c.file)});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.toStdString(), expected);
    // Every call of the file is a row, each a detected one.
    const Rows rows = ReadRows(run.out.toStdString());
    // The heading line and the six calls.
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], std::to_string(i));
        EXPECT_EQ(rows[i][7], "detected");
        // Checks against the times WriteCalls used, since the comparison above would also pass if
        // both sides missed or shifted the same call. Row 1 must begin at 5.3 s and row 6 at 8.3
        // s, within 10 ms.
        EXPECT_NEAR(std::stod(rows[i][3]), 5.3 + 0.6 * double(i - 1), 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EventBatchDetector, DetectOutput,
    ::testing::Values(OutputCase{"Defaults", {}, With({128, 2, 128, 0}, {0.0, kTopAt128By2}), 4096, "calls.wav",
                                 {kWav16, 44100, 1}},
                      OutputCase{"EverySetting",
                                 {"--band", "500", "8000", "--snr", "8", "--hysteresis", "2", "--min-duration", "0.02",
                                  "--max-duration", "5", "--min-gap", "0.1", "--noise-seconds", "2",
                                  "--noise-percentile", "10", "--transform", "256", "--bandwidth", "1", "--overlap",
                                  "8", "--analysis-transform", "2048"},
                                 EverySetting(), 2048, "calls.wav", {kWav16, 44100, 1}},
                      OutputCase{"StereoFlacAt48kHzReadAsOpenReadsIt", {"--band", "500", "8000"},
                                 With({128, 2, 128, 0}, {500.0, 8000.0}), 4096, "calls.flac",
                                 {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Bad arguments give status 2, a file that cannot be read status 1; either
// way one line on the error output and nothing on the standard output.
struct FailureCase {
    const char* name;
    QStringList arguments;  // FILE stands for a good sound file; the other names for the files made here
    int status;
    const char* says;
};

class DetectFailure : public DetectCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DetectFailure, GivesOneLineAndItsStatus) {
    // The good file is there for every row, so a row with a bad argument is refused for the
    // argument and not for a missing file.
    ASSERT_TRUE(WriteCalls(Path("take.wav"), {kWav16, 44100, 1}, 1));
    ASSERT_TRUE(MakeUnreadableFiles(folder.path()));
    ExpectOneLineRefusal(Detect(WithFilePaths(folder.path(), GetParam().arguments)), GetParam().status,
                         GetParam().says);
}

// Some rows depend on other values. 5000 s is longer than the 32 minutes (1920 s) of a take. With
// 16 points at the default stride of 2 the bins are 44100 / 32 = 1378 Hz apart, so a band of 100
// to 200 Hz falls between bin 0 and bin 1. SnrMissing puts the option last, since a file name
// after it would be taken as its value.
INSTANTIATE_TEST_SUITE_P(
    EventBatchDetector, DetectFailure,
    ::testing::Values(
        FailureCase{"NoFile", {}, 2, "needs the sound file"},
        FailureCase{"TwoFiles", {"FILE", "FILE"}, 2, "one sound file at a time"},
        FailureCase{"UnknownOption", {"--frobnicate", "FILE"}, 2, "frobnicate"},
        FailureCase{"SnrNotANumber", {"--snr", "loud", "FILE"}, 2, "--snr loud: the threshold"},
        FailureCase{"SnrZero", {"--snr", "0", "FILE"}, 2, "--snr 0"},
        FailureCase{"SnrMissing", {"FILE", "--snr"}, 2, "snr"},
        FailureCase{"HysteresisNegative", {"--hysteresis", "-1", "FILE"}, 2, "--hysteresis -1"},
        FailureCase{"MinDurationNegative", {"--min-duration", "-0.1", "FILE"}, 2, "--min-duration -0.1"},
        FailureCase{"MaxDurationZero", {"--max-duration", "0", "FILE"}, 2, "--max-duration 0"},
        FailureCase{"MaxDurationLongerThanATake", {"--max-duration", "5000", "FILE"}, 2, "--max-duration 5000"},
        FailureCase{"MinDurationAboveMax", {"--min-duration", "6", "--max-duration", "5", "FILE"}, 2,
                    "no event could be kept"},
        FailureCase{"MinGapNegative", {"--min-gap", "-1", "FILE"}, 2, "--min-gap -1"},
        FailureCase{"NoiseSecondsZero", {"--noise-seconds", "0", "FILE"}, 2, "--noise-seconds 0"},
        FailureCase{"NoiseSecondsAboveAMinute", {"--noise-seconds", "61", "FILE"}, 2, "--noise-seconds 61"},
        FailureCase{"NoisePercentileAbove100", {"--noise-percentile", "101", "FILE"}, 2, "--noise-percentile 101"},
        FailureCase{"NoisePercentileInfinite", {"--noise-percentile", "inf", "FILE"}, 2, "--noise-percentile inf"},
        FailureCase{"BandOneValue", {"--band", "100", "FILE"}, 2, "--band 100"},
        FailureCase{"BandUpsideDown", {"--band", "5000", "100", "FILE"}, 2, "--band 5000 100"},
        FailureCase{"BandBetweenTheColumnsBins", {"--band", "100", "200", "--transform", "16", "FILE"}, 2,
                    "no frequency bin"},
        FailureCase{"TransformNotAPowerOfTwo", {"--transform", "100", "FILE"}, 2, "--transform 100"},
        FailureCase{"OverlapThree", {"--overlap", "3", "FILE"}, 2, "--overlap 3"},
        FailureCase{"BandwidthThree", {"--bandwidth", "3", "FILE"}, 2, "--bandwidth 3"},
        FailureCase{"FileMissing", {"nowhere.wav"}, 1, "nowhere.wav"},
        FailureCase{"FileEmpty", {"empty.wav"}, 1, "empty"},
        FailureCase{"FileIsAFolder", {"folder.wav"}, 1, "folder"},
        FailureCase{"FileNotSound", {"plain.txt"}, 1, "not a sound file"},
        FailureCase{"FileCutShort", {"cut.wav"}, 1, "truncated"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of 40 minutes, digital silence but for a call at 35 minutes: far
// past what the program holds of a take, and more than the child may hold
// at all. Both commands that read files of any length find the call.
class LongFile : public DetectCommand {
protected:
    static constexpr double kMinutes = 40.0;
    static constexpr double kCall = 2100.0;  // seconds
    // 157,286,400 bytes, while 40 minutes of 16-bit mono at 44100 Hz take 211,680,000: a child
    // that loaded the whole file would run into the limit.
    static constexpr long kDataLimit = 150L << 20;

    void SetUp() override {
        const int64_t begin = At(kCall), end = At(kCall + 0.2);
        // The sound is given as a function of the sample index, not as a vector. The call fills
        // the half-open range from begin to end, 0.2 s or 8820 samples of a 3000 Hz tone.
        ASSERT_TRUE(WriteLongSoundFile(Path("long.wav"), {kWav16, 44100, 1}, At(kMinutes * 60.0), [=](int64_t i) {
            if (i < begin || i >= end) return int16_t(0);
            return Clamped(5000.0 * std::sin(2.0 * std::numbers::pi * 3000.0 * double(i) / kRate));
        }));
        // Keeps the premise of both tests: were the file smaller than the limit, a program that
        // held all of it could pass as well.
        ASSERT_GT(QFileInfo(Path("long.wav")).size(), kDataLimit);
    }
};

TEST_F(LongFile, DetectsACallFarIntoItInBoundedMemory) {
    const ProgramRun run = RunProgramWithDataLimit(
        kProgram, {"--detect", "--transform", "1024", "--bandwidth", "1", Path("long.wav")}, kDataLimit);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const Rows rows = ReadRows(run.out.toStdString());
    ASSERT_EQ(rows.size(), 2u) << run.out.toStdString();
    // At 1024 points, a stride of 1 and the default overlap of 2, columns are 512 samples apart,
    // so the bounds may be off by 1024 samples, about 23 ms.
    const double twoHops = 2 * 512 / kRate;
    EXPECT_NEAR(std::stod(rows[1][3]), kCall, twoHops);
    EXPECT_NEAR(std::stod(rows[1][4]), kCall + 0.2, twoHops);
}

TEST_F(LongFile, MeasuresASectionFarIntoItInBoundedMemory) {
    // The section leaves 0.05 s of silence on either side of the call, and the band is centred on
    // its 3000 Hz.
    const ProgramRun run = RunProgramWithDataLimit(
        kProgram, {"--measure", "2099.95", "2100.25", "--band", "2000", "4000", Path("long.wav")}, kDataLimit);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const Rows rows = ReadRows(run.out.toStdString());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][3], "2099.950000");
    // This table's columns are not those of --detect, where index 7 holds the annotation.
    EXPECT_NEAR(std::stod(rows[1][7]), 3000.0, 5.0);  // the peak frequency
}

// The README's recipe for a folder, on both cores.
TEST_F(DetectCommand, GnuParallelOverAFolderGivesEachFileTheTableOfASingleRun) {
    QDir(folder.path()).mkdir("recordings");
    // The file's number is also the seed, so the four files hold the same calls under different
    // noise.
    for (unsigned n = 1; n <= 4; ++n)
        ASSERT_TRUE(WriteCalls(Path(QString("recordings/site-%1.wav").arg(n)), {kWav16, 44100, 1}, n));
    // The quotes around > keep bash from redirecting the output of parallel as a whole; each job
    // then redirects its own. {} is the input and {.} the input without its extension, so
    // recordings/site-1.wav writes recordings/site-1.Table.1.selections.txt. The cd makes the
    // pattern and the outputs relative to the test's folder.
    const QString recipe = QString("cd '%1' && parallel '%2' --detect {} '>' {.}.Table.1.selections.txt ::: "
                                   "recordings/*.wav").arg(folder.path(), kProgram);
    // Needs bash and parallel on the path; if the cd fails or parallel is not found, the status is
    // not 0 and the test stops here.
    const ProgramRun parallel = RunProgram("bash", {"-c", recipe});
    ASSERT_EQ(parallel.status, 0) << parallel.err.toStdString();
    for (unsigned n = 1; n <= 4; ++n) {
        QFile table(Path(QString("recordings/site-%1.Table.1.selections.txt").arg(n)));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly)) << n;
        // Given by its full path here and by a relative one in the recipe, so the tables can only
        // be equal if they do not repeat the path as typed.
        const ProgramRun single = Detect({Path(QString("recordings/site-%1.wav").arg(n))});
        EXPECT_EQ(QString::fromUtf8(table.readAll()), single.out) << n;
        // More than the heading line, as two tables without a single event would be equal too.
        EXPECT_GT(single.out.count('\n'), 1) << n;
    }
}

}  // namespace detectcommandtest
