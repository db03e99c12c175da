// The row plan: which bins each row takes, then the passes over a column or a
// block of columns. The block's loops run along a row of columns, so the
// compiler vectorises them; each value is computed by the same expression as
// the single column's, so both forms give the same doubles.
#include "RowPlan.h"

#include "Assert.h"

#include <cmath>

namespace {

// The larger of a and b, a when they are unordered; written as a comparison
// the compiler turns into a vector maximum.
inline double Larger(double a, double b) { return a < b ? b : a; }

inline double Blend(double low, double high, double lowWeight, double highWeight) {
    return lowWeight * low + highWeight * high;
}

void CopyInto(double* __restrict row, const double* __restrict bin, int columns) {
    for (int c = 0; c < columns; ++c) row[c] = bin[c];
}

void LargerInto(double* __restrict row, const double* __restrict bin, int columns) {
    for (int c = 0; c < columns; ++c) row[c] = Larger(row[c], bin[c]);
}

void BlendInto(double* __restrict row, const double* __restrict low, const double* __restrict high,
               double lowWeight, double highWeight, int columns) {
    for (int c = 0; c < columns; ++c) row[c] = Blend(low[c], high[c], lowWeight, highWeight);
}

}  // namespace

RowPlan::RowPlan(FrequencyScale scale, double lowHz, double highHz, int rows, int numBins, double binHz)
    : scale(scale), lowValue(ScaleValue(scale, lowHz)) {
    TL_ASSERT(ShowsBand(scale, lowHz, highHz));
    TL_ASSERT(rows > 0 && numBins > 0 && binHz > 0.0);
    step = (ScaleValue(scale, highHz) - lowValue) / rows;
    sources.assign(rows, RowSource{-1, -1, false, 0.0, 0.0});
    PlanRowsHoldingBins(numBins, binHz);
    PlanRowsBetweenBins(numBins, binHz);
}

// Bin centres rise with k and the scale with frequency, so the bins of each
// row follow those of the row below: one walk up the bins plans them all.
// Edges compare as EdgeValue gives them, so that every bin lands in exactly
// the row whose half-open range holds its scale value.
void RowPlan::PlanRowsHoldingBins(int numBins, double binHz) {
    int k = 0;
    auto valueOf = [&](int bin) { return ScaleValue(scale, bin * binHz); };
    while (k < numBins && valueOf(k) < EdgeValue(0)) ++k;
    for (int r = 0; r < Rows() && k < numBins; ++r) {
        const int first = k;
        const double top = EdgeValue(r + 1);
        while (k < numBins && valueOf(k) < top) ++k;
        if (k > first) sources[r] = RowSource{first, k - 1, true, 0.0, 0.0};
    }
}

void RowPlan::PlanRowsBetweenBins(int numBins, double binHz) {
    for (int r = 0; r < Rows(); ++r) {
        if (sources[r].first >= 0) continue;
        const double position = RowCentreHz(r) / binHz;
        const int below = int(std::floor(position));
        const double towardsAbove = position - below;
        if (below >= numBins - 1) {
            sources[r] = RowSource{numBins - 1, numBins - 1, true, 0.0, 0.0};
        } else if (towardsAbove <= 0.0) {
            // On a centre: the bin itself, with no zero weight to turn an
            // infinite neighbour into NaN.
            sources[r] = RowSource{below, below, true, 0.0, 0.0};
        } else {
            sources[r] = RowSource{below, below + 1, false, 1.0 - towardsAbove, towardsAbove};
        }
    }
}

void RowPlan::Apply(const double* bins, double* rowValues) const {
    for (int r = 0; r < Rows(); ++r) {
        const RowSource& source = sources[r];
        if (source.takesLargest) {
            double largest = bins[source.first];
            for (int b = source.first + 1; b <= source.last; ++b) largest = Larger(largest, bins[b]);
            rowValues[r] = largest;
        } else {
            rowValues[r] = Blend(bins[source.first], bins[source.last], source.lowWeight, source.highWeight);
        }
    }
}

void RowPlan::ApplyToBlock(const double* bins, std::ptrdiff_t binStride, int columns, double* out,
                           std::ptrdiff_t outStride) const {
    for (int r = 0; r < Rows(); ++r) {
        const RowSource& source = sources[r];
        double* row = out + r * outStride;
        const double* first = bins + source.first * binStride;
        if (source.takesLargest) {
            CopyInto(row, first, columns);
            for (int b = source.first + 1; b <= source.last; ++b) LargerInto(row, bins + b * binStride, columns);
        } else {
            BlendInto(row, first, bins + source.last * binStride, source.lowWeight, source.highWeight, columns);
        }
    }
}

int RowPlan::RowAt(double hz) const {
    const double value = ScaleValue(scale, hz);
    // Below the band, at 0 Hz on the log scale, and NaN all give the bottom row.
    if (!(value >= lowValue)) return 0;
    const double height = (value - lowValue) / step;
    if (height >= Rows()) return Rows() - 1;
    int r = int(height);
    // The division may round across an edge; the edges themselves decide.
    if (r > 0 && value < EdgeValue(r)) --r;
    if (r + 1 < Rows() && value >= EdgeValue(r + 1)) ++r;
    return r;
}

double RowPlan::FrequencyAtHeight(double y) const { return FrequencyAt(scale, lowValue + y * step); }
