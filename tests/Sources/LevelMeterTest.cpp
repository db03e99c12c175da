#include "AppHarness.h"
#include "GWorldWrapper.h"
#include "LevelMeter.h"
#include "SoundSourceInterface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The image is the 120 x 220 window less a 10-pixel margin on every side.
constexpr int kImageWidth = 100;
constexpr int kImageHeight = 200;
constexpr int kMeterHeight = kImageHeight - 2;

std::vector<char> Bytes(const std::vector<int16_t>& samples) {
    std::vector<char> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// A block whose positive peak is peak, among quieter and negative samples.
std::vector<char> BlockWithPeak(int16_t peak) { return Bytes({-32768, 12, peak, 0, int16_t(peak / 2), -5}); }

bool IsBlack(QRgb pixel) { return qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0; }

class LevelMeterTest : public ::testing::Test {
protected:
    AppHarness harness;
    LevelMeter& Meter() { return *harness.App().GetSoundSourceInterface()->GetLevelMeter(); }
    QImage Image() { return ImagePixels(Meter().GetGWorld()); }

    void Update(const std::vector<char>& bytes) { Meter().UpdateLevel(bytes.data(), int(bytes.size())); }
    // Half a tick past the mark, so rounding of the clock cannot lose a tick.
    void AdvanceTicks(int ticks) {
        ticksAdvanced += ticks;
        harness.Clock().Advance(startSeconds + (ticksAdvanced + 0.5) / 60.0 - harness.Clock().Now());
    }

    // Rows from the top of the image that the bar covers, counted inside the frame.
    int BarRows() {
        const QImage image = Image();
        int rows = 0;
        for (int y = 1; y <= kMeterHeight; ++y) rows += IsBlack(image.pixel(kImageWidth / 2, y)) ? 1 : 0;
        return rows;
    }
    // The background between the frame's top row and the bar.
    QRgb Background() { return Image().pixel(kImageWidth / 2, 1); }

private:
    double startSeconds = harness.Clock().Now();
    int ticksAdvanced = 0;
};

TEST_F(LevelMeterTest, TheImageIsTheWindowLessTheMargins) {
    EXPECT_EQ(Image().size(), QSize(kImageWidth, kImageHeight));
    EXPECT_EQ(WindowPixels(Meter().GetWindow()).size(), QSize(kImageWidth + 20, kImageHeight + 20));
}

struct BarCase {
    const char* name;
    std::vector<char> block;
    int level;
    int barRows;
};

class LevelMeterBar : public LevelMeterTest, public ::testing::WithParamInterface<BarCase> {};

// The bar stands on the frame's bottom row and spans the inside columns.
TEST_P(LevelMeterBar, StandsOnTheBottomAsHighAsThePeak) {
    Update(BlockWithPeak(20000));  // a bar to be replaced
    Update(GetParam().block);
    EXPECT_EQ(Meter().GetPresentLevel(), GetParam().level);
    const QImage image = Image();
    const int firstBarRow = kMeterHeight - GetParam().barRows + 1;
    for (int y = 1; y <= kMeterHeight; ++y) {
        for (int x = 1; x <= kImageWidth - 2; ++x) {
            ASSERT_EQ(IsBlack(image.pixel(x, y)), y >= firstBarRow) << "pixel (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Peaks, LevelMeterBar,
    ::testing::Values(BarCase{"HalfScale", BlockWithPeak(16383), 16383, 99},
                      BarCase{"QuietBelowOneRow", BlockWithPeak(165), 165, 0},
                      BarCase{"OneByte", {char(0x7F)}, 0, 0},
                      BarCase{"NoBytes", {}, 0, 0},
                      BarCase{"OnlyNegative", Bytes({-1, -32768, -200}), 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Full scale and above fill every row inside the frame; above it no flash
// shows behind the bar.
struct FullCase {
    const char* name;
    int16_t peak;
};

class LevelMeterFull : public LevelMeterTest, public ::testing::WithParamInterface<FullCase> {};

TEST_P(LevelMeterFull, FillsEveryRowInsideTheFrame) {
    Update(BlockWithPeak(GetParam().peak));
    EXPECT_EQ(BarRows(), kMeterHeight);
    EXPECT_TRUE(IsBlack(Image().pixel(1, 1)));
    EXPECT_TRUE(IsBlack(Image().pixel(kImageWidth - 2, kMeterHeight)));
}

INSTANTIATE_TEST_SUITE_P(Peaks, LevelMeterFull,
                         ::testing::Values(FullCase{"FullScale", 32766}, FullCase{"AboveFullScale", 32767}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelMeterTest, TheFrameIsBlackAndTheRestWhiteWhenQuiet) {
    Update(BlockWithPeak(100));
    const QImage image = Image();
    for (int x = 0; x < kImageWidth; ++x) {
        EXPECT_TRUE(IsBlack(image.pixel(x, 0)));
        EXPECT_TRUE(IsBlack(image.pixel(x, kImageHeight - 1)));
    }
    for (int y = 0; y < kImageHeight; ++y) {
        EXPECT_TRUE(IsBlack(image.pixel(0, y)));
        EXPECT_TRUE(IsBlack(image.pixel(kImageWidth - 1, y)));
    }
    EXPECT_EQ(image.pixel(kImageWidth / 2, kImageHeight / 2), qRgb(255, 255, 255));
}

// The clip block fills the whole inside, so its flash shows behind the next,
// quieter blocks.
TEST_F(LevelMeterTest, AFullScaleBlockFlashesRedThatFadesToWhiteInFiveSeconds) {
    Update(BlockWithPeak(32766));
    Update(BlockWithPeak(100));
    EXPECT_EQ(Background(), qRgb(255, 0, 0));
    AdvanceTicks(150);
    Update(BlockWithPeak(100));
    EXPECT_EQ(Background(), qRgb(255, 127, 127));
    AdvanceTicks(140);
    Update(BlockWithPeak(100));
    EXPECT_EQ(Background(), qRgb(255, 247, 247));
    AdvanceTicks(10);
    Update(BlockWithPeak(100));
    EXPECT_EQ(Background(), qRgb(255, 255, 255));
}

TEST_F(LevelMeterTest, ANewClipRestartsTheFlash) {
    Update(BlockWithPeak(32766));
    AdvanceTicks(200);
    Update(BlockWithPeak(32766));
    AdvanceTicks(150);
    Update(BlockWithPeak(100));
    EXPECT_EQ(Background(), qRgb(255, 127, 127));
}

TEST_F(LevelMeterTest, APeakAboveFullScaleStartsNoFlash) {
    Update(BlockWithPeak(32767));
    Update(BlockWithPeak(100));
    EXPECT_EQ(Background(), qRgb(255, 255, 255));
}

// The tick count passes 2^31 after 414 days of system uptime.
TEST_F(LevelMeterTest, FlashesOnlyAfterAClipHoweverLongTheSystemHasRun) {
    harness.Clock().Advance(415.0 * 24 * 3600);
    ASSERT_GT(TickCount(), 0x80000000u);
    Update(BlockWithPeak(100));
    EXPECT_EQ(Background(), qRgb(255, 255, 255));
    Update(BlockWithPeak(32766));
    Update(BlockWithPeak(100));
    EXPECT_EQ(Background(), qRgb(255, 0, 0));
}

TEST_F(LevelMeterTest, SettingTheLevelToZeroEndsTheFlashAtOnce) {
    Update(BlockWithPeak(32766));
    Meter().SetLevelToZero();
    EXPECT_EQ(Meter().GetPresentLevel(), 0);
    EXPECT_EQ(BarRows(), 0);
    EXPECT_EQ(Background(), qRgb(255, 255, 255));
    Update(BlockWithPeak(100));  // the clip is forgotten, not only hidden
    EXPECT_EQ(Background(), qRgb(255, 255, 255));
}

TEST_F(LevelMeterTest, TheImageIsCopiedIntoTheWindowTenPixelsRightAndDown) {
    Update(BlockWithPeak(32766));
    AdvanceTicks(150);
    Update(BlockWithPeak(16383));
    const QImage window = WindowPixels(Meter().GetWindow());
    EXPECT_EQ(window.copy(10, 10, kImageWidth, kImageHeight), Image());
    EXPECT_FALSE(IsBlack(window.pixel(9, 9)));
    EXPECT_FALSE(IsBlack(window.pixel(10 + kImageWidth, 10 + kImageHeight)));
}

}  // namespace
