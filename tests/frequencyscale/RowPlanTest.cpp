// The row plan against the rows computed here straight from their definition,
// on a small spectrum over every scale, several bands and panel heights: row
// r holds the bins whose scale value lies in [s0 + r D, s0 + (r + 1) D) and
// shows the largest of them; a row holding none shows the value interpolated
// in frequency at its centre, or the last bin's above the last centre.
#include "RowPlan.h"
#include "ScaleFormulas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

// A namespace of its own, not an unnamed one: the sanitizer build compiles
// this folder's test files together as one unit, where their names would meet.
namespace row_plan_test {

constexpr int kBins = 16;

struct Band {
    const char* name;
    double lowHz;
    double highHz;
    int stride;  // bins are 44100 / stride / (2 kBins) Hz apart
};

// Bands of a few bins under many rows, and of many bins under few.
const Band kBands[] = {
    {"whole", 20.0, 22050.0, 1},      {"fromZero", 0.0, 16000.0, 1},    {"lowZoom", 50.0, 3000.0, 1},
    {"midZoom", 2000.0, 9000.0, 1},   {"pastTheTop", 5000.0, 30000.0, 1}, {"stride4", 30.0, 5512.5, 4},
};
const FrequencyScale kScales[] = {FrequencyScale::Linear, FrequencyScale::Log, FrequencyScale::Mel,
                                  FrequencyScale::Erb};
const int kRowCounts[] = {8, 13, 40};

struct PlanCase {
    FrequencyScale scale;
    Band band;
    int rows;
};

std::vector<PlanCase> PlanCases() {
    std::vector<PlanCase> cases;
    for (FrequencyScale scale : kScales) {
        for (const Band& band : kBands) {
            if (scale == FrequencyScale::Log && band.lowHz <= 0.0) continue;  // no log of 0 Hz
            for (int rows : kRowCounts) cases.push_back({scale, band, rows});
        }
    }
    return cases;
}

std::string PlanCaseName(const ::testing::TestParamInfo<PlanCase>& info) {
    return std::string(NameOf(info.param.scale)) + "_" + info.param.band.name + "_rows" +
           std::to_string(info.param.rows);
}

std::vector<double> Noise(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> level(0.0, 1.0);
    std::vector<double> bins(kBins);
    for (double& bin : bins) bin = level(random);
    return bins;
}

class RowPlanTest : public ::testing::TestWithParam<PlanCase> {
protected:
    FrequencyScale Scale() const { return GetParam().scale; }
    double LowHz() const { return GetParam().band.lowHz; }
    double HighHz() const { return GetParam().band.highHz; }
    int Rows() const { return GetParam().rows; }
    double BinHz() const { return 44100.0 / GetParam().band.stride / (2 * kBins); }
    RowPlan Plan() const { return RowPlan(Scale(), LowHz(), HighHz(), Rows(), kBins, BinHz()); }

    double EdgeValue(int r) const {
        const double low = formula::Value(Scale(), LowHz());
        return low + r * ((formula::Value(Scale(), HighHz()) - low) / Rows());
    }
    double CentreHz(int r) const { return formula::Hz(Scale(), (EdgeValue(r) + EdgeValue(r + 1)) / 2.0); }
    std::vector<int> BinsInRow(int r) const {
        std::vector<int> inRow;
        for (int k = 0; k < kBins; ++k) {
            const double value = formula::Value(Scale(), k * BinHz());
            if (EdgeValue(r) <= value && value < EdgeValue(r + 1)) inRow.push_back(k);
        }
        return inRow;
    }

    std::vector<double> Expected(const std::vector<double>& bins) const {
        std::vector<double> rows;
        for (int r = 0; r < Rows(); ++r) {
            const std::vector<int> inRow = BinsInRow(r);
            double largest = -INFINITY;
            for (int k : inRow) largest = std::max(largest, bins[k]);
            rows.push_back(inRow.empty() ? BetweenBins(bins, CentreHz(r)) : largest);
        }
        return rows;
    }
    double BetweenBins(const std::vector<double>& bins, double hz) const {
        const int below = int(std::floor(hz / BinHz()));
        if (below >= kBins - 1) return bins.back();
        const double fraction = (hz - below * BinHz()) / BinHz();
        return bins[below] + fraction * (bins[below + 1] - bins[below]);
    }

    std::vector<double> Applied(const std::vector<double>& bins) const {
        std::vector<double> rows(Rows());
        Plan().Apply(bins.data(), rows.data());
        return rows;
    }
};

void ExpectRowsNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t r = 0; r < actual.size(); ++r) EXPECT_NEAR(actual[r], expected[r], tolerance) << "row " << r;
}

TEST_P(RowPlanTest, ShowsWhatTheDefinitionGivesForNoise) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::vector<double> bins = Noise(seed);
        ExpectRowsNear(Applied(bins), Expected(bins), 1e-12);
    }
}

// A tone in one bin shows at full strength in the row holding that bin, and
// neither spreads into nor is averaged with the other bins of any row.
TEST_P(RowPlanTest, ShowsAToneFullyInTheRowHoldingItsBin) {
    for (int k = 0; k < kBins; ++k) {
        SCOPED_TRACE("tone in bin " + std::to_string(k));
        std::vector<double> tone(kBins, 0.0);
        tone[k] = 1.0;
        const std::vector<double> rows = Applied(tone);
        ExpectRowsNear(rows, Expected(tone), 1e-12);
        for (int r = 0; r < Rows(); ++r) {
            const std::vector<int> inRow = BinsInRow(r);
            if (inRow.empty()) continue;
            const bool holdsTone = std::find(inRow.begin(), inRow.end(), k) != inRow.end();
            EXPECT_EQ(rows[r], holdsTone ? 1.0 : 0.0) << "row " << r;
        }
    }
}

// Bins whose value is their own centre frequency: a row between bins shows
// its centre frequency (up to the last centre), a row holding bins its
// highest centre.
TEST_P(RowPlanTest, InterpolatesInFrequencyBetweenBins) {
    std::vector<double> ramp(kBins);
    for (int k = 0; k < kBins; ++k) ramp[k] = k * BinHz();
    const std::vector<double> rows = Applied(ramp);
    for (int r = 0; r < Rows(); ++r) {
        const std::vector<int> inRow = BinsInRow(r);
        const double expected = inRow.empty() ? std::min(CentreHz(r), ramp.back()) : ramp[inRow.back()];
        EXPECT_NEAR(rows[r], expected, 1e-9 * HighHz()) << "row " << r << (inRow.empty() ? " between bins" : "");
    }
}

// Only the bins in the band and their nearest neighbours outside it can show.
TEST_P(RowPlanTest, BinsOutsideTheBandReachNoRow) {
    const std::vector<double> bins = Noise(4);
    std::vector<double> loudOutside = bins;
    for (int k = 0; k < kBins; ++k) {
        if (k < std::floor(LowHz() / BinHz()) || k > std::ceil(HighHz() / BinHz())) loudOutside[k] = 1e6;
    }
    EXPECT_EQ(Applied(loudOutside), Applied(bins));
}

// Columns side by side, with rows and bins padded past the block's columns:
// each column's rows are exactly the single form's, and the padding is left alone.
TEST_P(RowPlanTest, BlockGivesEachColumnItsOwnRows) {
    constexpr int kColumns = 5;
    constexpr std::ptrdiff_t kBinStride = 7;
    constexpr std::ptrdiff_t kOutStride = 9;
    constexpr double kUntouched = -7.0;
    std::vector<std::vector<double>> columns = {Noise(5), Noise(6), Noise(7), std::vector<double>(kBins, 0.0), {}};
    columns[3][3] = 1.0;
    for (int k = 0; k < kBins; ++k) columns[4].push_back(k * BinHz());
    std::vector<double> block(kBins * kBinStride, 1e300);
    for (int c = 0; c < kColumns; ++c) {
        for (int k = 0; k < kBins; ++k) block[k * kBinStride + c] = columns[c][k];
    }
    std::vector<double> out(Rows() * kOutStride, kUntouched);
    Plan().ApplyToBlock(block.data(), kBinStride, kColumns, out.data(), kOutStride);
    for (int c = 0; c < kOutStride; ++c) {
        const std::vector<double> single = c < kColumns ? Applied(columns[c]) : std::vector<double>(Rows(), kUntouched);
        for (int r = 0; r < Rows(); ++r) {
            EXPECT_EQ(out[r * kOutStride + c], single[r]) << "row " << r << " column " << c;
        }
    }
}

TEST_P(RowPlanTest, RowsTileTheBandInOrder) {
    const RowPlan plan = Plan();
    EXPECT_NEAR(plan.RowLowHz(0), LowHz(), 1e-9 * HighHz());
    EXPECT_NEAR(plan.RowHighHz(Rows() - 1), HighHz(), 1e-9 * HighHz());
    for (int r = 0; r < Rows(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        if (r + 1 < Rows()) {
            EXPECT_EQ(plan.RowHighHz(r), plan.RowLowHz(r + 1));
        }
        EXPECT_LT(plan.RowLowHz(r), plan.RowCentreHz(r));
        EXPECT_LT(plan.RowCentreHz(r), plan.RowHighHz(r));
        EXPECT_NEAR(plan.RowCentreHz(r), CentreHz(r), 1e-9 * HighHz());
    }
}

// RowAt agrees with the rows' definition for every bin centre in the band,
// and takes a cursor's height back to its row.
TEST_P(RowPlanTest, FindsTheRowOfAFrequency) {
    const RowPlan plan = Plan();
    for (int r = 0; r < Rows(); ++r) {
        for (int k : BinsInRow(r)) EXPECT_EQ(plan.RowAt(k * BinHz()), r) << "bin " << k;
        for (double within : {0.25, 0.5, 0.75}) EXPECT_EQ(plan.RowAt(plan.FrequencyAtHeight(r + within)), r);
    }
    EXPECT_NEAR(plan.FrequencyAtHeight(0.0), LowHz(), 1e-9 * HighHz());
    EXPECT_NEAR(plan.FrequencyAtHeight(Rows()), HighHz(), 1e-9 * HighHz());
    EXPECT_EQ(plan.RowAt(LowHz() / 2.0), 0);
    EXPECT_EQ(plan.RowAt(HighHz() * 2.0), Rows() - 1);
    EXPECT_EQ(plan.RowAt(NAN), 0);
}

INSTANTIATE_TEST_SUITE_P(ScaleBandRows, RowPlanTest, ::testing::ValuesIn(PlanCases()), PlanCaseName);

// Rows one bin wide with their edges on the bin centres: a centre on an edge
// belongs to the row above it, so the centre on the band's top shows nowhere.
TEST(RowPlanEdges, ABinCentreOnAnEdgeBelongsToTheRowAbove) {
    constexpr double kBinHz = 44100.0 / 32;
    const RowPlan plan(FrequencyScale::Linear, 0.0, 8 * kBinHz, 8, kBins, kBinHz);
    std::vector<double> bins = Noise(8);
    bins[8] = 1e6;
    std::vector<double> rows(8);
    plan.Apply(bins.data(), rows.data());
    for (int r = 0; r < 8; ++r) EXPECT_EQ(rows[r], bins[r]) << "row " << r;
}

TEST(RowPlanEdges, RefusesABandTheScaleCannotShow) {
    EXPECT_DEATH(RowPlan(FrequencyScale::Log, 0.0, 1000.0, 8, kBins, 100.0), "failed assertion");
    EXPECT_DEATH(RowPlan(FrequencyScale::Mel, 1000.0, 100.0, 8, kBins, 100.0), "failed assertion");
    EXPECT_DEATH(RowPlan(FrequencyScale::Linear, 0.0, 1000.0, 0, kBins, 100.0), "failed assertion");
}

}  // namespace row_plan_test
