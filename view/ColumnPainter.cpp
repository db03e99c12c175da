#include "ColumnPainter.h"

#include <algorithm>

namespace {

// As the classic rules clamp: to 0..255, without branches.
double Clamp(double v) { return std::min(std::max(v, 0.0), 255.0); }

thread_local std::vector<double> gRelative, gRowPowers;

}  // namespace

ColumnPainter::ColumnPainter(const Setup& setup, const std::uint32_t* theWords, std::uint32_t theBlack)
    : numBins(setup.transformSize / 2),
      panelSize(setup.panelSize),
      decibels(setup.view.levels == LevelMapping::Decibels),
      gain(setup.gain),
      levels(setup.view.floor, setup.view.range),
      words(theWords),
      black(theBlack) {
    inverseReference0 = 1.0 / DecibelLevels::ReferencePower(setup.transformSize, 0);
    inverseReference = 1.0 / DecibelLevels::ReferencePower(setup.transformSize, 1);
    const double topHz = 22050.0 / setup.bandwidth;
    if (!ShowsWholeBandLinearly(setup.view, topHz)) {
        const Band band = BandShown(setup.view, topHz);
        plan = std::make_unique<RowPlan>(setup.view.scale, band.low, band.high, panelSize, numBins, topHz / numBins);
    }
}

ColumnPainter::~ColumnPainter() = default;

double ColumnPainter::Level(double relativePower) const {
    return decibels ? double(levels.IndexOf(relativePower)) : Clamp(relativePower);
}

// The powers are first made relative: times the gain, or over the bin's
// reference power; the rows then take their maxima or interpolate between
// them as powers, and only a row's result becomes a level.
void ColumnPainter::Rows(const double* spectrum, double* out, std::ptrdiff_t outStride) const {
    gRelative.resize(std::size_t(numBins));
    double* relative = gRelative.data();
    if (decibels) {
        relative[0] = spectrum[0] * inverseReference0;
        for (int k = 1; k < numBins; ++k) relative[k] = spectrum[k] * inverseReference;
    } else {
        for (int k = 0; k < numBins; ++k) relative[k] = spectrum[k] * gain;
    }
    if (!plan) {
        ClassicRows(relative, out, outStride);
        return;
    }
    gRowPowers.resize(std::size_t(panelSize));
    plan->Apply(relative, gRowPowers.data());
    for (int r = 0; r < panelSize; ++r) out[r * outStride] = Level(gRowPowers[std::size_t(r)]);
}

// The classic rows: a black bottom row, then one bin per row, the average
// of a group of bins per row, or rows moving linearly from each bin's level
// toward the next one's.
void ColumnPainter::ClassicRows(const double* relative, double* out, std::ptrdiff_t outStride) const {
    if (panelSize <= numBins) {
        const int group = numBins / panelSize;
        out[0] = -1.0;
        for (int r = 1; r < panelSize; ++r) {
            double sum = 0.0;
            for (int k = r * group; k < r * group + group; ++k) sum += relative[k];
            out[r * outStride] = Level(sum / group);
        }
        return;
    }
    const int rowsPerBin = panelSize / numBins;
    const double perRow = 1.0 / rowsPerBin;
    for (int r = 0; r < rowsPerBin; ++r) out[r * outStride] = -1.0;
    double next = Level(relative[1]);
    for (int b = 1; b <= numBins - 2; ++b) {
        const double here = next;
        next = Level(relative[b + 1]);
        for (int j = 0; j < rowsPerBin; ++j) out[(b * rowsPerBin + j) * outStride] = j * (next - here) * perRow + here;
    }
    const double last = Level(relative[numBins - 1]);
    for (int r = (numBins - 1) * rowsPerBin; r < panelSize; ++r) out[r * outStride] = last;
}

void ColumnPainter::Words(const double* rowLevels, std::ptrdiff_t levelStride, int columns, std::uint32_t* bottom,
                          std::ptrdiff_t rowStep) const {
    for (int r = 0; r < panelSize; ++r) {
        const double* level = rowLevels + r * levelStride;
        std::uint32_t* out = bottom + r * rowStep;
        for (int c = 0; c < columns; ++c) out[c] = level[c] < 0.0 ? black : words[int(level[c])];
    }
}
