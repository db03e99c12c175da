// Detecting calls in the application: live while a take is recorded, and
// Analysis -> Detect... over the take afterwards, into the selection table.
#include "AppHarness.h"
#include "CallDetection.h"
#include "Capabilities.h"
#include "SelectionModel.h"
#include "SelectionRows.h"
#include "SelectionsMenu.h"
#include "analysis/AnalysisSignals.h"

#include <gtest/gtest.h>

namespace calldetectiontest {

using namespace testsound;

constexpr int kChunk = 882;  // 20 ms, as the input delivers it
constexpr UInt32 kDetect = 'dtct';
constexpr UInt32 kDetectLive = 'dtlv';

// Calls of a harmonic tone, 0.15 s every 0.8 s from 5.2 s on, over noise.
std::vector<int16_t> CallsInNoise(double seconds) {
    std::vector<double> x = Zeros(seconds);
    for (double begin = 5.2; begin + 0.15 < seconds; begin += 0.8) {
        std::vector<double> call = Zeros(0.15);
        AddHarmonicSeries(call, 900.0, 3000.0, 6000.0, 3);
        std::copy(call.begin(), call.end(), x.begin() + At(begin));
    }
    AddWhiteNoise(x, 150.0, 8);
    return Recorded(x);
}

// The typed values of Detect... at its defaults over the band given.
std::vector<QString> DefaultTexts(double low, double high) {
    return {QString::number(low, 'g', 12), QString::number(high, 'g', 12), "10", "3", "0.05", "10", "0.05", "5", "20"};
}

class CallDetectionTest : public ::testing::Test {
protected:
    SelectionModel& Model() { return harness.App().GetCapabilities()->GetSelectionsMenu()->GetModel(); }
    std::string Rows(int from, int to) { return RowsAsText(Model(), from, to); }

    AppHarness harness;
};

// Each call is boxed within a second of its end while the take goes on, and
// the take detected afterwards with the same settings gives the same rows.
TEST_F(CallDetectionTest, LiveAndAfterwardsGiveTheSameTable) {
    harness.Command(kDetectLive);
    harness.Command('rec+');
    const std::vector<int16_t> take = CallsInNoise(9.0);
    std::vector<double> boxedAt;
    for (std::size_t first = 0; first < take.size(); first += kChunk) {
        const auto end = take.begin() + std::ptrdiff_t(std::min(take.size(), first + kChunk));
        harness.RecordInChunks(std::vector<int16_t>(take.begin() + std::ptrdiff_t(first), end), kChunk);
        harness.Clock().Run(double(kChunk) / kRate);
        while (int(boxedAt.size()) < Model().rowCount(QModelIndex())) boxedAt.push_back(double(first + kChunk) / kRate);
    }
    harness.Command('rec-');
    harness.Clock().Run(0.5);
    const int live = Model().rowCount(QModelIndex());
    ASSERT_EQ(live, 5);
    for (int r = 0; r < live; ++r) {
        EXPECT_EQ(Model().At(r).annotation, "detected");
        EXPECT_LT(boxedAt[std::size_t(r)] - Model().At(r).end, 1.0) << r;
    }
    harness.ScriptTypedValues(DefaultTexts(0.0, 63 * kRate / 256));
    harness.Command(kDetect);
    ASSERT_EQ(Model().rowCount(QModelIndex()), 2 * live);
    EXPECT_EQ(Rows(live, 2 * live), Rows(0, live));
    // The whole detection is one step to undo.
    Model().UndoStack()->undo();
    EXPECT_EQ(Model().rowCount(QModelIndex()), live);
}

TEST_F(CallDetectionTest, CancelAndBadSettingsAddNothing) {
    harness.Command('rec+');
    harness.RecordInChunks(CallsInNoise(7.0), kChunk);
    harness.Command('rec-');
    harness.ScriptTypedValues(std::nullopt);
    harness.Command(kDetect);
    harness.ScriptTypedValues(std::vector<QString>{"0", "5000", "loud", "3", "0.05", "10", "0.05", "5", "20"});
    harness.Command(kDetect);
    ASSERT_EQ(harness.Alerts().size(), 1u);
    harness.ScriptTypedValues(DefaultTexts(500, 5000));
    harness.ScriptProgress([](double) { return false; });
    harness.Command(kDetect);
    EXPECT_EQ(Model().rowCount(QModelIndex()), 0);
}

}  // namespace calldetectiontest
