/*
 * Works out which stretches of samples a section measures and puts each refusal into words.
 */
#include "SoundSection.h"

#include <algorithm>

std::vector<SampleRange> SoundSection::Pieces() const {
    if (mode == SectionMode::kInclude) return {time};
    std::vector<SampleRange> pieces;
    // With 0 to 100 shown, a section of 30 to 60 leaves 0 to 30 and 60 to 100. One at 150 to 200
    // leaves 0 to 100, as the second part gets a negative length and is dropped.
    const SampleRange before{shown.begin, std::min(shown.end, time.begin)};
    const SampleRange after{std::max(shown.begin, time.end), shown.end};
    for (const SampleRange& piece : {before, after})
        if (piece.Length() > 0) pieces.push_back(piece);
    return pieces;
}

const char* RefusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::kInvalidSettings:
        return "An analysis setting is out of range.";
    case Refusal::kInvalidTimeRange:
        return "The section's time range is invalid: it ends before it begins or begins before the take.";
    case Refusal::kPastRecordedEnd:
        return "The section lies past the recorded end.";
    case Refusal::kShorterThanOneTransform:
        return "The section is shorter than one transform.";
    case Refusal::kEmptyBand:
        return "The section's band holds no frequency bin.";
    }
    return "";
}
