// The band energy detector over a whole take in memory, a piece at a time so
// that a progress bar can follow it and Cancel stop it. It computes the same
// columns in the same order as the detector that followed the take live.
#pragma once

#include "SoundDetector.h"

#include <functional>
#include <optional>
#include <vector>

// Told the fraction done, from 0 to 1; false cancels.
using DetectionProgress = std::function<bool(double fraction)>;

// The events of the take's recorded samples, in time order; nothing when
// cancelled.
std::optional<std::vector<DetectedEvent>> DetectInTake(const int16_t* take, int64_t recorded,
                                                       const DetectorSettings& settings,
                                                       const DetectionProgress& progress);
