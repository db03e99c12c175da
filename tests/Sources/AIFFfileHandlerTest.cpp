#include "AppHarness.h"
#include "RamSoundBuffer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <sndfile.h>

namespace {

struct SaveCase {
    const char* name;
    int recorded;
    bool halfRate;
    int frames;
    double rate;
};

class AiffSave : public ::testing::TestWithParam<SaveCase> {
protected:
    // Records samples 0x1234 + i through the input and saves them.
    QByteArray RecordAndSave(const SaveCase& c) {
        std::vector<int16_t> samples(static_cast<std::size_t>(c.recorded));
        for (int i = 0; i < c.recorded; ++i) samples[std::size_t(i)] = int16_t(0x1234 + i);
        harness.Command('rec+');
        harness.Sound().QueueSamples(samples);
        harness.RecordQueuedSound();
        harness.Command('rec-');
        if (c.halfRate) harness.Command('sv22');
        harness.ScriptSaveAnswer(path);
        harness.Command('svaf');
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static uint32_t BigEndian(const QByteArray& bytes, int offset, int size) {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i) value = (value << 8) | uint8_t(bytes[offset + i]);
        return value;
    }

    AppHarness harness;
    QTemporaryDir folder;
    QString path = folder.path() + "/take.aiff";
};

TEST_P(AiffSave, WritesTheDocumentedHeaderAndBigEndianSamples) {
    const SaveCase& c = GetParam();
    const QByteArray bytes = RecordAndSave(c);
    const int numBytes = 2 * c.frames;
    ASSERT_EQ(bytes.size(), 54 + numBytes);
    EXPECT_EQ(bytes.mid(0, 4), "FORM");
    EXPECT_EQ(BigEndian(bytes, 4, 4), uint32_t(46 + numBytes));
    EXPECT_EQ(bytes.mid(8, 8), "AIFFCOMM");
    EXPECT_EQ(BigEndian(bytes, 16, 4), 18u);
    EXPECT_EQ(BigEndian(bytes, 20, 2), 1u);
    EXPECT_EQ(BigEndian(bytes, 22, 4), uint32_t(c.frames));
    EXPECT_EQ(BigEndian(bytes, 26, 2), 16u);
    EXPECT_EQ(BigEndian(bytes, 28, 2), c.halfRate ? 0x400Du : 0x400Eu);
    EXPECT_EQ(BigEndian(bytes, 30, 4), 0xAC440000u);
    EXPECT_EQ(bytes.mid(38, 4), "SSND");
    EXPECT_EQ(BigEndian(bytes, 42, 4), uint32_t(8 + numBytes));
    const int step = c.halfRate ? 2 : 1;
    for (int i = 0; i < c.frames; ++i) {
        ASSERT_EQ(BigEndian(bytes, 54 + 2 * i, 2), uint32_t(0x1234 + i * step)) << "frame " << i;
    }
}

TEST_P(AiffSave, ReadsBackWithAnIndependentReader) {
    const SaveCase& c = GetParam();
    RecordAndSave(c);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, int(c.rate));
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.frames, c.frames);
    std::vector<short> read(static_cast<std::size_t>(std::max(c.frames, 1)));
    EXPECT_EQ(sf_read_short(file, read.data(), c.frames), c.frames);
    for (int i = 0; i < c.frames; ++i) EXPECT_EQ(read[std::size_t(i)], 0x1234 + i * (c.halfRate ? 2 : 1));
    sf_close(file);
}

INSTANTIATE_TEST_SUITE_P(Rates, AiffSave,
                         ::testing::Values(SaveCase{"Full_1000Samples", 1000, false, 1000, 44100.0},
                                           SaveCase{"Half_5Samples", 5, true, 2, 22050.0},
                                           SaveCase{"Half_1Sample", 1, true, 0, 22050.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AiffSaveChoice, CancellingOrAnEmptyRecordingWritesNothing) {
    AppHarness harness;
    int asked = 0;
    SetSaveDialogScript([&asked] {
        ++asked;
        return std::optional<QString>();
    });
    harness.Command('svaf');
    EXPECT_EQ(asked, 0) << "an empty recording asks for no file";
    harness.Command('rec+');
    harness.Sound().QueueSamples(std::vector<int16_t>(882, 7));
    harness.RecordQueuedSound();
    harness.Command('svaf');
    EXPECT_EQ(asked, 1);
}

TEST(AiffSaveChoice, AnUnwritablePlaceKeepsTheRecordingAndSaysSo) {
    AppHarness harness;
    harness.Command('rec+');
    harness.Sound().QueueSamples(std::vector<int16_t>(882, 7));
    harness.RecordQueuedSound();
    harness.ScriptSaveAnswer(QString("/nonexistent-folder/take.aiff"));
    testing::internal::CaptureStderr();
    harness.Command('svaf');
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("could not save"), std::string::npos) << error;
    EXPECT_EQ(harness.Beeps(), 1);
    EXPECT_EQ(harness.App().GetRamSoundBuffer()->GetBufferNumRecordedShorts(), 882);
}

}  // namespace
