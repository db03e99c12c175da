/*
 * Writes small sound files into a temporary folder and reads them back through SoundFileReader,
 * which delivers 16-bit mono samples at 44.1 kHz. The tests share one helper that supplies the
 * destination buffer and trims it to the count the reader reports. Files already at 44.1 kHz in
 * lossless formats are compared sample for sample, whereas resampled or lossy ones are judged by
 * length, level and pitch. The remaining tests cover a destination that is too small, and progress
 * reports that can cancel the read.
 */
#include "SoundFileReader.h"
#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <numbers>
#include <sndfile.h>

namespace {

constexpr int64_t kRoom = 1 << 21;  // samples, far more than any fixture here

struct ReadResult {
    SoundFileReader::Outcome outcome;
    std::vector<int16_t> samples;
};

// Reads into a buffer prefilled with 0x5555, so that a slot the reader counts but never writes
// shows up as 21845 instead of passing for silence. The result is then cut to the reader's own
// sample count. Pass a reader in "into" to query it afterwards or to use it for several reads;
// otherwise a temporary one is used and lost on return.
ReadResult Read(const QString& path, int64_t capacity = kRoom, const SoundFileReader::Progress& progress = {},
                SoundFileReader* into = nullptr) {
    SoundFileReader own;
    SoundFileReader& reader = into ? *into : own;
    std::vector<int16_t> destination(std::size_t(capacity), 0x5555);
    const auto outcome = reader.Read(path, destination.data(), capacity, progress);
    destination.resize(std::size_t(reader.GetNumSamples()));
    return {outcome, destination};
}

// Every 16-bit value once, as 32-bit integers (the file keeps the top 16 bits).
std::vector<int32_t> AllSixteenBitValues() {
    std::vector<int32_t> values;
    // The lowest value, -32768 * 65536, is exactly INT32_MIN, so the product never overflows.
    for (int v = -32768; v <= 32767; ++v) values.push_back(v * 65536);
    return values;
}

std::vector<int16_t> AllSixteenBitSamples() {
    std::vector<int16_t> samples;
    // The counter is an int because an int16_t could never exceed 32767 and the loop would not
    // end.
    for (int v = -32768; v <= 32767; ++v) samples.push_back(int16_t(v));
    return samples;
}

class SoundFileReading : public ::testing::Test {
protected:
    QString Path(const char* name) const { return folder.filePath(name); }
    QTemporaryDir folder;
};

// 44.1 kHz files whose result is worked out by hand: channels averaged, then
// rounded to the nearest step with halves away from zero, then clipped.
struct ExactCase {
    const char* name;
    int format;
    int channels;
    std::vector<int32_t> frames;     // interleaved, on the 32-bit scale, for integer files
    std::vector<float> floatFrames;  // interleaved, for float files
    std::vector<int16_t> expected;
};

class ExactReading : public SoundFileReading, public ::testing::WithParamInterface<ExactCase> {};

TEST_P(ExactReading, GivesTheSamplesWorkedOutByHand) {
    const ExactCase& c = GetParam();
    // The name has no extension, so the reader gets no hint of the format from it.
    const QString path = Path("exact");
    const SoundFileFormat format{c.format, 44100, c.channels};
    // A case fills either frames or floatFrames; an empty floatFrames selects the integer writer.
    ASSERT_TRUE(c.floatFrames.empty() ? WriteSoundFile32(path, format, c.frames)
                                      : WriteSoundFile(path, format, c.floatFrames));
    const ReadResult result = Read(path);
    ASSERT_EQ(result.outcome, SoundFileReader::kRead);
    EXPECT_EQ(result.samples, c.expected);
}

constexpr int k16 = SF_FORMAT_PCM_16;
constexpr int kStep16 = 65536;  // one 16-bit step on the 32-bit scale
constexpr int kStep24 = 256;    // one 24-bit step on the 32-bit scale

// Worked values: the stereo pair 1 and 2 averages 1.5 and gives 2, -1 and -2 give -2, and 32767
// with -32768 averages -0.5 and gives -1. Three channels 1, 2, 4 average 2.33 and give 2. In 24
// bits, 128 of 256 steps is just half and rounds to 1, while 127 rounds to 0; the top value
// 0x7FFFFF rounds up to 32768 and is clipped to 32767. Floats scale by 32768, so 0.25 gives 8192.
// Opposite infinities have no defined average and count as silence.
INSTANTIATE_TEST_SUITE_P(
    SoundFileReader, ExactReading,
    ::testing::Values(
        ExactCase{"WavMono16BitForBit", SF_FORMAT_WAV | k16, 1, AllSixteenBitValues(), {}, AllSixteenBitSamples()},
        ExactCase{"AiffMono16BitForBit", SF_FORMAT_AIFF | k16, 1, AllSixteenBitValues(), {}, AllSixteenBitSamples()},
        ExactCase{"FlacMono16BitForBit", SF_FORMAT_FLAC | k16, 1, AllSixteenBitValues(), {}, AllSixteenBitSamples()},
        ExactCase{"StereoAveragedHalvesAwayFromZero",
                  SF_FORMAT_WAV | k16,
                  2,
                  {1 * kStep16, 2 * kStep16, -1 * kStep16, -2 * kStep16, 3 * kStep16, 4 * kStep16,
                   100 * kStep16, -100 * kStep16, 32767 * kStep16, 32767 * kStep16, -32768 * kStep16,
                   -32768 * kStep16, 32767 * kStep16, -32768 * kStep16},
                  {},
                  {2, -2, 4, 0, 32767, -32768, -1}},
        ExactCase{"ThreeChannelsAveraged",
                  SF_FORMAT_WAV | k16,
                  3,
                  {1 * kStep16, 2 * kStep16, 4 * kStep16, 1 * kStep16, 1 * kStep16, 2 * kStep16, 2 * kStep16,
                   2 * kStep16, 1 * kStep16},
                  {},
                  {2, 1, 2}},
        ExactCase{"Wav24BitRounded",
                  SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                  1,
                  {128 * kStep24, -128 * kStep24, 127 * kStep24, (256 * 1000 + 128) * kStep24, 0x7FFFFF * kStep24,
                   -0x800000 * kStep24},
                  {},
                  {1, -1, 0, 1001, 32767, -32768}},
        ExactCase{"Wav32BitRounded",
                  SF_FORMAT_WAV | SF_FORMAT_PCM_32,
                  1,
                  {32768, -32768, 32767, 0x7FFFFFFF, INT32_MIN},
                  {},
                  {1, -1, 0, 32767, -32768}},
        ExactCase{"WavFloatRoundedAndClipped",
                  SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                  1,
                  {},
                  {0.25f, 1.5f, -1.5f, 0.5f / 32768, -0.5f / 32768, 0.4f / 32768},
                  {8192, 32767, -32768, 1, -1, 0}},
        ExactCase{"WavFloatNotANumberIsSilence",
                  SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                  1,
                  {},
                  {std::numeric_limits<float>::quiet_NaN(), 0.25f, -std::numeric_limits<float>::quiet_NaN()},
                  {0, 8192, 0}},
        ExactCase{"StereoInfinitiesOfOppositeSignAreSilence",
                  SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                  2,
                  {},
                  {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1.5f, 1.5f},
                  {0, 32767}},
        ExactCase{"AifcFloatRoundedAndClipped",
                  SF_FORMAT_AIFF | SF_FORMAT_FLOAT,
                  1,
                  {},
                  {0.25f, 1.5f, -1.5f, 0.5f / 32768, -0.5f / 32768, 0.4f / 32768},
                  {8192, 32767, -32768, 1, -1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that are resampled or lossy: a 1 kHz sine at half of full scale must
// come out with its length, level and pitch.
struct SineCase {
    const char* name;
    int format;
    int rate;
    int channels;
    // With 44100 samples expected, 0.0001 allows 4 samples either way, 0.01 allows 441 and 0.05
    // allows 2205. The wide values belong to the lossy formats, whose codecs may pad or trim the
    // ends.
    double lengthTolerance;  // fraction of the expected length
    double levelTolerance;   // fraction of the expected level
};

class SineReading : public SoundFileReading, public ::testing::WithParamInterface<SineCase> {};

TEST_P(SineReading, KeepsLengthLevelAndPitch) {
    const SineCase& c = GetParam();
    const int frames = c.rate;  // one second
    std::vector<float> interleaved;
    for (int i = 0; i < frames; ++i) {
        const float x = float(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / c.rate));
        // Every channel carries the same sample, so averaging them must leave the level unchanged.
        for (int channel = 0; channel < c.channels; ++channel) interleaved.push_back(x);
    }
    const QString path = Path("sine");
    ASSERT_TRUE(WriteSoundFile(path, {c.format, c.rate, c.channels}, interleaved));
    const ReadResult result = Read(path);
    ASSERT_EQ(result.outcome, SoundFileReader::kRead);
    const double n = double(result.samples.size());
    EXPECT_NEAR(n, 44100.0, 44100.0 * c.lengthTolerance);
    // Level and pitch over the middle half, away from any codec's edges.
    double sumSquares = 0.0;
    int crossings = 0;
    // For 44100 samples this is the range 11025 to 33075, half a second. Starting a quarter of the
    // way in also gives the crossing test a previous sample to look at.
    const std::size_t from = result.samples.size() / 4, to = 3 * result.samples.size() / 4;
    for (std::size_t i = from; i < to; ++i) {
        sumSquares += double(result.samples[i]) * result.samples[i];
        // Only rises from negative to zero or above count, which makes one crossing per period.
        if (result.samples[i - 1] < 0 && result.samples[i] >= 0) ++crossings;
    }
    const double rms = std::sqrt(sumSquares / double(to - from));
    // A sine's RMS is its peak divided by the square root of 2, here 16384 / 1.414, or about
    // 11585.
    EXPECT_NEAR(rms, 0.5 * 32768 / std::sqrt(2.0), 0.5 * 32768 / std::sqrt(2.0) * c.levelTolerance);
    // Half a second of 1 kHz has about 500 crossings. One crossing more or less shifts the result
    // by 2 Hz, so the margin of 5 Hz absorbs two at the edges of the range.
    EXPECT_NEAR(crossings / (double(to - from) / 44100.0), 1000.0, 5.0);
}

INSTANTIATE_TEST_SUITE_P(
    SoundFileReader, SineReading,
    ::testing::Values(SineCase{"Wav48kStereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 0.0001, 0.01},
                      SineCase{"Flac22kMono", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 0.0001, 0.01},
                      SineCase{"WavFloat96kMono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 1, 0.0001, 0.01},
                      SineCase{"Aiff8kMono", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, 1, 0.0002, 0.01},
                      SineCase{"OggVorbisStereo", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 0.01, 0.1},
                      SineCase{"Opus48kMono", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 0.01, 0.1},
                      SineCase{"Mp3Mono", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, 0.05, 0.1},
                      SineCase{"Mp348kStereo", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 48000, 2, 0.05, 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundFileReading, StopsAtTheCapacityAndSaysTheFilesLength) {
    const std::vector<int16_t> ramp = [] {
        std::vector<int16_t> samples(2205);
        // Each sample equals its index, so a lost, repeated or shifted sample shows in the
        // comparison.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i);
        return samples;
    }();
    ASSERT_TRUE(WriteSoundFile16(Path("long.wav"), {SF_FORMAT_WAV | k16, 44100, 1}, ramp));
    SoundFileReader reader;
    const ReadResult result = Read(Path("long.wav"), 1000, {}, &reader);
    EXPECT_EQ(result.outcome, SoundFileReader::kRead);
    EXPECT_TRUE(reader.GetCutShort());
    EXPECT_EQ(result.samples, std::vector<int16_t>(ramp.begin(), ramp.begin() + 1000));
    // The length is that of the whole file, 2205 / 44100 seconds, not of the 1000 samples
    // delivered.
    EXPECT_DOUBLE_EQ(reader.GetFileSeconds(), 0.05);

    // A capacity that fits the file exactly is not a cut. Using the same reader again also shows
    // that the flag from the previous read is cleared.
    const ReadResult exact = Read(Path("long.wav"), 2205, {}, &reader);
    EXPECT_FALSE(reader.GetCutShort());
    EXPECT_EQ(exact.samples, ramp);
}

TEST_F(SoundFileReading, ReportsGrowingProgressUpToTheWholeFileAndStopsWhenTold) {
    // 200000 interleaved values make 100000 stereo frames, about two seconds, long enough for
    // several progress reports.
    ASSERT_TRUE(WriteSoundFile16(Path("a.wav"), {SF_FORMAT_WAV | k16, 48000, 2}, std::vector<int16_t>(200000, 7)));
    std::vector<double> seen;
    const ReadResult whole = Read(Path("a.wav"), kRoom, [&seen](double f) {
        seen.push_back(f);
        return true;
    });
    EXPECT_EQ(whole.outcome, SoundFileReader::kRead);
    ASSERT_GT(seen.size(), 2u);
    // Equal neighbours pass, so progress may repeat a value but never fall back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);

    int calls = 0;
    // The callback returns true on its first call and false on its second. The count must then
    // stay at 2, because a cancelled read may not report again.
    const ReadResult stopped = Read(Path("a.wav"), kRoom, [&calls](double) { return ++calls < 2; });
    EXPECT_EQ(stopped.outcome, SoundFileReader::kCancelled);
    EXPECT_EQ(calls, 2);
}

}  // namespace
