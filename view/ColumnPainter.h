// Turns a column's power spectrum into its panel's pixels in any view but the
// classic one (which the spectrogram plotter draws by its own rules): the
// powers are brought to levels by the gain or in decibels, laid onto the
// panel's rows by the frequency scale and band, and coloured by a map.
#pragma once

#include "DecibelLevels.h"
#include "RowPlan.h"
#include "ViewSettings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ColumnPainter {
public:
    struct Setup {
        int transformSize;
        int bandwidth;
        int panelSize;
        double gain;
        ViewSettings view;

        bool operator==(const Setup&) const = default;
    };

    // words: the 256 pixel words of the map, index 0 the quietest; black: the
    // word of the black rows the classic row rules keep at the bottom.
    ColumnPainter(const Setup& setup, const std::uint32_t* words, std::uint32_t black);
    ~ColumnPainter();
    ColumnPainter(const ColumnPainter&) = delete;
    ColumnPainter& operator=(const ColumnPainter&) = delete;

    // The level of each row of one column, from the bottom: out[r * outStride]
    // is a colour index as a double (fractional where the classic rules
    // interpolate between bins), or -1 for a black row.
    void Rows(const double* spectrum, double* out, std::ptrdiff_t outStride) const;

    // The words of columns neighbouring columns: row r of column c from
    // levels[r * levelStride + c] into bottom[r * rowStep + c].
    void Words(const double* levels, std::ptrdiff_t levelStride, int columns, std::uint32_t* bottom,
               std::ptrdiff_t rowStep) const;

private:
    double Level(double relativePower) const;
    void ClassicRows(const double* relative, double* out, std::ptrdiff_t outStride) const;

    int numBins;
    int panelSize;
    bool decibels;
    double gain;
    DecibelLevels levels;
    double inverseReference0 = 1.0, inverseReference = 1.0;  // of bin 0, and of every other bin
    std::unique_ptr<RowPlan> plan;  // none where the classic row rules apply
    const std::uint32_t* words;
    std::uint32_t black;
};
