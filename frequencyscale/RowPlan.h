// Which bins of a power spectrum each row of a spectrogram panel shows, on a
// frequency scale. Made once for a setting (scale, band, rows, transform) and
// applied to every column, so a column costs one pass over its bins.
#pragma once

#include "FrequencyScale.h"

#include <cstddef>
#include <vector>

class RowPlan {
public:
    // A panel of rows rows showing lowHz to highHz on the scale, over a
    // spectrum of numBins bins whose bin k is centred on k * binHz. Row r,
    // counted from the bottom, holds the frequencies whose scale value lies in
    // [s(lowHz) + r D, s(lowHz) + (r + 1) D), D = (s(highHz) - s(lowHz)) / rows.
    // The band must be one ShowsBand accepts; rows, numBins and binHz above 0.
    RowPlan(FrequencyScale scale, double lowHz, double highHz, int rows, int numBins, double binHz);

    int Rows() const { return int(sources.size()); }

    // rowValues[r] for r = 0..rows-1 (r = 0 the bottom row) from the numBins
    // bin values. A row holding bin centres shows the largest of their values;
    // a row holding none, the value interpolated in frequency between the two
    // bins around its centre, or the last bin's value above the last centre.
    void Apply(const double* bins, double* rowValues) const;
    // Apply for a block of columns side by side: bin b of column c at
    // bins[b * binStride + c], row r of column c at out[r * outStride + c].
    // Each value is the one Apply gives for that column, and of each row of
    // out only the first columns values are written.
    void ApplyToBlock(const double* bins, std::ptrdiff_t binStride, int columns, double* out,
                      std::ptrdiff_t outStride) const;

    // The frequencies in Hz at the bottom edge, the top edge and the centre of
    // row r (in scale value).
    double RowLowHz(int r) const { return FrequencyAtHeight(r); }
    double RowHighHz(int r) const { return FrequencyAtHeight(r + 1); }
    double RowCentreHz(int r) const { return FrequencyAtHeight(r + 0.5); }
    // The row whose range holds hz, clamped to 0..rows-1.
    int RowAt(double hz) const;
    // The frequency in Hz at height y, in rows (fractional) from the panel's
    // bottom: 0 gives lowHz, rows gives highHz.
    double FrequencyAtHeight(double y) const;

private:
    // Where a row's value comes from: the largest of bins first..last, or
    // lowWeight * bin first + highWeight * bin last.
    struct RowSource {
        int first;
        int last;
        bool takesLargest;
        double lowWeight;
        double highWeight;
    };

    double EdgeValue(int r) const { return lowValue + r * step; }
    void PlanRowsHoldingBins(int numBins, double binHz);
    void PlanRowsBetweenBins(int numBins, double binHz);

    FrequencyScale scale;
    double lowValue;  // the scale's value at the panel's bottom edge
    double step;      // the scale value one row spans
    std::vector<RowSource> sources;
};
