/*
 * Builds the table of detected events by taking the selection table's header names and row fields
 * and inserting two more of each at the same position. MeasureEvent supplies the measurement that
 * DetectionTableFields turns into text.
 */
#include "DetectionTable.h"

#include "NumberText.h"
#include "SelectionTable.h"

namespace {

// Selection, View, Channel, the times and the band come first.
constexpr std::ptrdiff_t kSectionColumns = 7;

}  // namespace

const std::vector<std::string>& DetectionTableColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names = SelectionTableColumns();
        names.insert(names.begin() + kSectionColumns, {"Annotation", "Peak SNR (dB)"});
        return names;
    }();
    return columns;
}

std::vector<std::string> DetectionTableFields(int selection, const SectionMeasurement& measurement, double peakSnrDb) {
    std::vector<std::string> fields = SelectionTableFields(selection, measurement);
    // The annotation and the peak SNR must stand in the order of their names in
    // DetectionTableColumns; only this shared order and position keep a row under its header.
    fields.insert(fields.begin() + kSectionColumns, {kDetectedAnnotation, DecibelText(peakSnrDb)});
    return fields;
}

Refusable<SectionMeasurement> MeasureEvent(const DetectedEvent& event, const HeldSound& sound,
                                           const FrequencyBand& band, const AnalysisSettings& settings) {
    SoundSection section;
    section.samples = sound.held;
    section.firstHeld = sound.firstHeld;
    section.numRecorded = sound.recorded;
    // The event's times count from the take's first sample and not from held, which is why
    // firstHeld is passed along.
    section.time = {event.begin, event.end};
    section.band = band;
    return MeasureSection(section, settings);
}
