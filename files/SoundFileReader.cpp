#include "SoundFileReader.h"

#include "SoundFileStream.h"

#include <algorithm>

namespace {

// By the file's frames when it gives its length, else by how full the
// destination is.
double Fraction(const SoundFileStream& stream, int64_t capacity) {
    const double fraction = stream.Fraction();
    return fraction >= 0.0 ? fraction : double(stream.GetNumSamples()) / double(std::max<int64_t>(capacity, 1));
}

}  // namespace

SoundFileReader::Outcome SoundFileReader::Read(const QString& path, int16_t* destination, int64_t capacity,
                                               const Progress& progress) {
    failure.clear();
    numSamples = 0;
    cutShort = false;
    SoundFileStream stream;
    const bool opened = stream.Open(path);
    fileSeconds = stream.GetFileSeconds();
    if (!opened) {
        failure = stream.GetFailure();
        return kFailed;
    }
    while (numSamples < capacity) {
        const int64_t count = stream.Next(destination + numSamples, capacity - numSamples);
        if (count == 0) break;
        numSamples += count;
        if (progress && !progress(Fraction(stream, capacity))) return kCancelled;
    }
    // A full destination ends the read: whether more was to come is all that
    // is asked of the rest.
    int16_t past = 0;
    cutShort = numSamples == capacity && stream.Next(&past, 1) > 0;
    if (cutShort) return kRead;
    failure = stream.GetFailure();
    if (!failure.isEmpty()) return kFailed;
    if (numSamples > 0) return kRead;
    failure = "the file holds no sound";
    return kFailed;
}
