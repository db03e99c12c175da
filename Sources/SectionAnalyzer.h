// The section commands: an include/exclude flag shown by check marks in the
// Section menu. The analysis and export commands do nothing yet.
#pragma once

class SectionAnalyzer {
public:
    SectionAnalyzer() = default;

    bool GetIncludeSection() const { return includeSection; }
    void IncludeSection() { includeSection = true; }
    void ExcludeSection() { includeSection = false; }

    void RawFrequencyAverage() {}
    void NormalizedFrequencyAverage() {}
    void CalculateFrequencyBandwidth() {}
    void CalculateFrequencyHarmonics() {}
    void RawTimeAverage() {}
    void NormalizedTimeAverage() {}
    void CalculateTimeIntervals() {}
    void SaveFrequencyPICT() {}
    void SaveFrequencyTEXT() {}
    void SaveTimePICT() {}
    void SaveTimeTEXT() {}

private:
    bool includeSection = true;
};
