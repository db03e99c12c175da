/*
 * Maps frequency bands to transform bins and sample positions to the column grid, then uses both
 * to decide whether a section can be measured. CheckSection validates the settings first, because
 * the later steps divide by the hop and the transform sizes. It then tests the time ranges, the
 * recorded end, the room for a column and the band, and returns at the first failure.
 */
#include "AnalysisSettings.h"

#include <bit>
#include <cmath>

namespace {

bool PowerOfTwoIn(int n, int low, int high) { return n >= low && n <= high && std::has_single_bit(unsigned(n)); }

// The limits are written as >= so that a NaN threshold, length or gap fails too.
bool SettingsValid(const AnalysisSettings& s) {
    const ColumnSettings& c = s.columns;
    const PulseSettings& p = s.pulses;
    return PowerOfTwoIn(s.frequency.transformSize, FrequencySettings::sMinTransformSize,
                        FrequencySettings::sMaxTransformSize) &&
           PowerOfTwoIn(c.transformSize, 16, 1 << 20) && c.stride >= 1 && c.hop >= 1 && p.thresholdDb >= 0.0 &&
           p.minimumLength >= 0.0 && p.minimumGap >= 0.0;
}

// An empty range passes here; a piece of no length fails later, in HoldsAColumn.
bool RangeValid(const SampleRange& range, int64_t firstHeld) {
    return range.begin >= firstHeld && range.begin >= 0 && range.end >= range.begin;
}

// Length alone is not enough, as columns start on the grid. With span 256, hop 128 and origin 0,
// the piece [100, 400) holds the column 128 to 384, but [100, 380) holds none.
bool HoldsAColumn(const SampleRange& piece, const ColumnSettings& columns) {
    return FirstColumnFrom(piece.begin, columns) + columns.Span() <= piece.end;
}

}  // namespace

// With bins 10 Hz wide, a band of 25 to 47 Hz gives bins 3 and 4, while 31 to 39 Hz contains no
// centre. The negated comparison also turns away NaN limits.
BinRange BandBins(const FrequencyBand& band, double binWidth, int lastBin) {
    if (!(band.low <= band.high)) return {};
    BinRange bins{int(std::max(0.0, std::ceil(band.low / binWidth))), lastBin};
    // Division may round across a bin centre; the centres decide.
    while (bins.first > 0 && (bins.first - 1) * binWidth >= band.low) --bins.first;
    while (bins.first <= lastBin && bins.first * binWidth < band.low) ++bins.first;
    // Converted to int only below lastBin, so an infinite upper limit keeps lastBin.
    if (band.high / binWidth < lastBin) bins.last = int(std::floor(band.high / binWidth));
    while (bins.last >= 0 && bins.last * binWidth > band.high) --bins.last;
    while (bins.last < lastBin && (bins.last + 1) * binWidth <= band.high) ++bins.last;
    // The default range makes Count() exactly 0; a band far above lastBin would otherwise give a
    // negative count.
    if (bins.first > bins.last) return {};
    return bins;
}

BinRange ColumnBandBins(const FrequencyBand& band, const ColumnSettings& columns) {
    return BandBins(band, columns.BinWidth(), columns.transformSize / 2 - 1);
}

// With hop 128 and origin 0, sample 100 gives 128 and sample -300 gives -256.
int64_t FirstColumnFrom(int64_t sample, const ColumnSettings& columns) {
    const int64_t offset = sample - columns.gridOrigin;
    // Rounds up for offsets on either side of the origin.
    const int64_t steps = offset >= 0 ? (offset + columns.hop - 1) / columns.hop : -(-offset / columns.hop);
    return columns.gridOrigin + steps * columns.hop;
}

std::optional<Refusal> CheckSection(const SoundSection& section, const AnalysisSettings& settings) {
    if (!SettingsValid(settings)) return Refusal::kInvalidSettings;
    const bool exclude = section.mode == SectionMode::kExclude;
    if (!RangeValid(section.time, section.firstHeld) || (exclude && !RangeValid(section.shown, section.firstHeld)))
        return Refusal::kInvalidTimeRange;
    // Without samples the recorded length counts as 0, so a piece ending above 0 is refused.
    const int64_t recorded = section.samples ? section.numRecorded : 0;
    const std::vector<SampleRange> pieces = section.Pieces();
    for (const SampleRange& piece : pieces)
        if (piece.end > recorded) return Refusal::kPastRecordedEnd;
    bool anyColumn = false;
    // One piece must hold the whole column; two pieces of 200 samples do not add up to a span of
    // 256.
    for (const SampleRange& piece : pieces) anyColumn = anyColumn || HoldsAColumn(piece, settings.columns);
    if (!anyColumn) return Refusal::kShorterThanOneTransform;
    const FrequencySettings& f = settings.frequency;
    const ColumnSettings& c = settings.columns;
    // The two transforms have different bin widths, so a narrow band can hold a centre of one and
    // miss the other.
    if (BandBins(section.band, f.BinWidth(), f.transformSize / 2).Count() == 0 ||
        ColumnBandBins(section.band, c).Count() == 0)
        return Refusal::kEmptyBand;
    return std::nullopt;
}
