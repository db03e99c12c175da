// The page's geometry against expectations written out here from the layout:
// places fill a panel from left to right and the panels from top to bottom,
// one hop of samples apart (the span over the overlap), and rows count bins
// from the panel's bottom.
#include "PageGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

namespace {

struct WindowSize {
    int width;
    int height;
};

// Odd sizes, a window shorter than a panel, one without width, and the
// largest a window can be.
const WindowSize kWindowSizes[] = {{1, 32}, {333, 257}, {641, 479}, {1023, 1025}, {7, 31}, {0, 600}, {32767, 32767}};

const int kPanelSizes[] = {32, 64, 128, 256, 512};

using GeometryCase = std::tuple<int, int, int>;  // transform size, bandwidth, overlap

std::string CaseName(const ::testing::TestParamInfo<GeometryCase>& info) {
    const auto& [transformSize, bandwidth, overlap] = info.param;
    return "transform" + std::to_string(transformSize) + "_bandwidth" + std::to_string(bandwidth) + "_overlap" +
           std::to_string(overlap);
}

// Each check runs for every panel size in every window size.
class PageGeometryTest : public ::testing::TestWithParam<GeometryCase> {
protected:
    template <typename Check>
    void ForEveryPage(Check check) {
        for (int panelSize : kPanelSizes) {
            for (const WindowSize& window : kWindowSizes) {
                panel = panelSize;
                size = window;
                SCOPED_TRACE("panel " + std::to_string(panelSize) + ", window " + std::to_string(window.width) +
                             "x" + std::to_string(window.height));
                check();
            }
        }
    }
    int TransformSize() const { return std::get<0>(GetParam()); }
    int Bandwidth() const { return std::get<1>(GetParam()); }
    int Overlap() const { return std::get<2>(GetParam()); }
    int PanelSize() const { return panel; }
    WindowSize Window() const { return size; }
    PageGeometry Page() const {
        return {MakeRect(0, 0, Window().height, Window().width), PanelSize(), TransformSize(), Bandwidth(), Overlap()};
    }
    // A transform's span over the overlap: at 2 consecutive transforms
    // overlap by half, at 16 by fifteen sixteenths.
    int64_t ExpectedHop() const { return int64_t(TransformSize()) * Bandwidth() / Overlap(); }
    int64_t ExpectedPlaces() const { return int64_t(Window().width) * (Window().height / PanelSize()); }

private:
    int panel = 0;
    WindowSize size{};
};

TEST_P(PageGeometryTest, CountsHopPlacesAndSamples) {
    ForEveryPage([&] {
        const PageGeometry page = Page();
        EXPECT_EQ(page.Span(), int64_t(TransformSize()) * Bandwidth());
        EXPECT_EQ(page.Hop(), ExpectedHop());
        EXPECT_EQ(page.Hop() * Overlap(), page.Span()) << "a whole number of hops to a span";
        EXPECT_EQ(page.GetOverlap(), Overlap());
        EXPECT_EQ(page.Panels(), Window().height / PanelSize());
        EXPECT_EQ(page.Places(), ExpectedPlaces());
        EXPECT_EQ(page.PageSamples(), ExpectedPlaces() * ExpectedHop());
        EXPECT_EQ(page.PanelSamples(), int64_t(Window().width) * ExpectedHop());
    });
}

// The first and the last sample of a place's hop both lead back to it; the
// sample before the page's start to none.
TEST_P(PageGeometryTest, PlacesAndSamplesRoundTrip) {
    ForEveryPage([&] {
        const PageGeometry page = Page();
        constexpr int64_t kPageStart = 12345;
        EXPECT_EQ(page.PlaceOfSample(kPageStart, kPageStart - 1), -1);
        for (int64_t place : {int64_t(0), int64_t(1), ExpectedPlaces() - 1, ExpectedPlaces()}) {
            if (place < 0) continue;
            const int64_t first = kPageStart + place * ExpectedHop();
            EXPECT_EQ(page.FirstSample(kPageStart, place), first) << "place " << place;
            EXPECT_EQ(page.PlaceOfSample(kPageStart, first), place) << "place " << place;
            EXPECT_EQ(page.PlaceOfSample(kPageStart, first + ExpectedHop() - 1), place) << "place " << place;
        }
    });
}

// Corners of the first and last panel, and the pixels around them that lie
// outside every panel.
TEST_P(PageGeometryTest, PlacesAndPixelsRoundTrip) {
    ForEveryPage([&] {
        const PageGeometry page = Page();
        const int width = Window().width, panels = Window().height / PanelSize();
        for (int64_t place : {int64_t(0), int64_t(width) - 1, int64_t(width), ExpectedPlaces() - 1}) {
            if (place < 0 || place >= ExpectedPlaces()) continue;
            const Point top = page.PlaceTop(place);
            EXPECT_EQ(top.h, place % width) << "place " << place;
            EXPECT_EQ(top.v, place / width * PanelSize()) << "place " << place;
            EXPECT_EQ(page.PlaceAt(top), place) << "place " << place;
            const Point bottom{SInt16(top.v + PanelSize() - 1), top.h};
            EXPECT_EQ(page.PlaceAt(bottom), place) << "place " << place;
            const Rect column = page.PlaceColumn(place);
            EXPECT_EQ(column.bottom - column.top, PanelSize());
            EXPECT_EQ(column.right - column.left, 1);
        }
        EXPECT_EQ(page.PlaceAt(Point{0, -1}), -1);
        EXPECT_EQ(page.PlaceAt(Point{-1, 0}), -1);
        EXPECT_EQ(page.PlaceAt(Point{0, SInt16(width)}), -1);
        if (panels * PanelSize() < Window().height) {
            EXPECT_EQ(page.PlaceAt(Point{SInt16(panels * PanelSize()), 0}), -1) << "below the last panel";
        }
    });
}

// Whole transforms from the page's start: none until one span is recorded,
// and past it what the filter before the stride reads (128 samples at a
// stride of 2, 256 at 4), then one more every hop, never more than the page
// holds. The overlap changes the hop and not the reach: a column is drawn
// once its own sound is there, however many columns share that sound.
TEST_P(PageGeometryTest, WholePlacesFollowTheRecording) {
    ForEveryPage([&] {
        const PageGeometry page = Page();
        const int64_t filterReach = Bandwidth() == 1 ? 0 : 64 * Bandwidth();
        const int64_t span = int64_t(TransformSize()) * Bandwidth() + filterReach;
        EXPECT_EQ(page.Reach(), span);
        constexpr int64_t kPageStart = 1000;
        EXPECT_EQ(page.WholePlaces(kPageStart, kPageStart + span - 1), 0);
        EXPECT_EQ(page.WholePlaces(kPageStart, kPageStart + span), std::min<int64_t>(1, ExpectedPlaces()));
        EXPECT_EQ(page.WholePlaces(kPageStart, kPageStart + span + 3 * ExpectedHop() - 1),
                  std::min<int64_t>(3, ExpectedPlaces()));
        EXPECT_EQ(page.WholePlaces(kPageStart, kPageStart + span + 3 * ExpectedHop()),
                  std::min<int64_t>(4, ExpectedPlaces()));
        // One span more holds as many more transforms as the overlap.
        EXPECT_EQ(page.WholePlaces(kPageStart, kPageStart + span + int64_t(TransformSize()) * Bandwidth()),
                  std::min<int64_t>(1 + Overlap(), ExpectedPlaces()));
        EXPECT_EQ(page.WholePlaces(kPageStart, kPageStart + span + ExpectedPlaces() * ExpectedHop() * 2),
                  ExpectedPlaces());
    });
}

// Row 0 is the lowest bin; the panel's top row shows the highest bin a row
// reaches, and the bins span 0 Hz to half the rate the bandwidth leaves.
TEST_P(PageGeometryTest, RowsMapToBinsAndFrequencies) {
    ForEveryPage([&] {
        const PageGeometry page = Page();
        const int bins = TransformSize() / 2;
        EXPECT_EQ(page.Bins(), bins);
        EXPECT_EQ(page.BinOfRow(0), 0);
        EXPECT_EQ(page.BinOfRow(PanelSize() - 1), (PanelSize() - 1) * bins / PanelSize());
        EXPECT_DOUBLE_EQ(page.BinFrequency(0), 0.0);
        EXPECT_DOUBLE_EQ(page.BinFrequency(bins), 22050.0 / Bandwidth());
        EXPECT_DOUBLE_EQ(page.BinFrequency(1), 44100.0 / Bandwidth() / TransformSize());
    });
}

INSTANTIATE_TEST_SUITE_P(EverySetting, PageGeometryTest,
                         ::testing::Combine(::testing::Values(16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192,
                                                              16384),
                                            ::testing::Values(1, 2, 4), ::testing::Values(2, 4, 8, 16)),
                         CaseName);

// A full 32-minute take on the largest window at the longest hop, and at the
// shortest: the page spans up to 2^40 samples, holds 2^25 places, and the
// take's last sample still finds its place.
struct RangeCase {
    const char* name;
    int transformSize, bandwidth, overlap;
};

class PageGeometryRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PageGeometryRanges, HoldAFullTakeIn64Bits) {
    const RangeCase& c = GetParam();
    constexpr int64_t kTakeSamples = int64_t(32) * 60 * 44100;
    const PageGeometry page(MakeRect(0, 0, 32767, 32767), 32, c.transformSize, c.bandwidth, c.overlap);
    const int64_t span = int64_t(c.transformSize) * c.bandwidth, hop = span / c.overlap;
    const int64_t places = int64_t(32767) * (32767 / 32);
    EXPECT_EQ(page.PageSamples(), places * hop);
    EXPECT_EQ(page.PlaceOfSample(0, kTakeSamples - 1), (kTakeSamples - 1) / hop);
    EXPECT_EQ(page.FirstSample(0, places - 1), (places - 1) * hop);
    EXPECT_EQ(page.WholePlaces(0, kTakeSamples), std::min(places, (kTakeSamples - page.Reach()) / hop + 1));
    const Point last = page.PlaceTop(places - 1);
    EXPECT_EQ(last.h, 32766);
    EXPECT_EQ(last.v, (32767 / 32 - 1) * 32);
}

INSTANTIATE_TEST_SUITE_P(PageGeometry, PageGeometryRanges,
                         ::testing::Values(RangeCase{"Transform1024Bandwidth4Overlap2", 1024, 4, 2},
                                           RangeCase{"Transform16384Bandwidth4Overlap2", 16384, 4, 2},
                                           RangeCase{"Transform16384Bandwidth1Overlap16", 16384, 1, 16},
                                           RangeCase{"Transform16Bandwidth1Overlap16", 16, 1, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
