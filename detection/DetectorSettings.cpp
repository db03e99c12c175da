#include "DetectorSettings.h"

#include <algorithm>
#include <cmath>

int64_t DetectorSettings::NoiseColumns() const {
    return std::max<int64_t>(1, std::llround(noiseSeconds * SoundSection::sSampleRate / double(columns.hop)));
}

double RoundingNoiseEnergy(const DetectorSettings& settings) {
    const BinRange bins = ColumnBandBins(settings.band, settings.columns);
    return std::max(bins.Count(), 1) * settings.columns.transformSize / 32.0;
}
