// The band energy detector over a sound file of any length: the file is
// decoded in blocks (SoundFileStream), and only the samples the detector
// still reads, or an event not yet told spans, are held. Each event is
// handed on with the sound around it while that is held, so that it can be
// measured there.
#pragma once

#include "DetectorSettings.h"
#include "SoundDetector.h"

#include <QString>

#include <functional>

// Told each event in time order, with the held sound it lies in; false stops.
using DetectedEventSink = std::function<bool(const DetectedEvent& event, const HeldSound& sound)>;

struct FileDetectionResult {
    QString failure;           // why the file could not be read to its end; empty when it was
    int64_t numSamples = 0;    // the file's samples at 44.1 kHz
    int64_t mostHeld = 0;      // the most samples held at once
};

FileDetectionResult DetectInFile(const QString& path, const DetectorSettings& settings, const DetectedEventSink& sink);
