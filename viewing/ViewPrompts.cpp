// Asking for the view's typed values through the toolbox's dialog.
#include "ViewPrompts.h"

#include "Toolbox.h"
#include "TypedValues.h"
#include "ViewDescription.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }
// Prompts and starting field values both go through ViewNumber, so a limit and the current value
// are written in the same form.
QString Number(double value) { return Text(ViewNumber(value)); }

// The texts typed, or none when the dialog was cancelled.
std::optional<std::vector<std::string>> Ask(const QString& title, const std::string& prompt,
                                            const std::vector<TypedField>& fields) {
    const std::optional<std::vector<QString>> typed = AskTypedValues(title, Text(prompt), fields);
    // A cancelled dialog stays distinct from one confirmed with empty fields: only the former
    // gives no vector, and the callers then return without an alert.
    if (!typed) return std::nullopt;
    std::vector<std::string> texts;
    for (const QString& text : *typed) texts.push_back(text.toStdString());
    // One text per field is guaranteed here, with an empty string for one the dialog did not give,
    // so callers may index up to their field count unchecked. AskBand relies on this for its
    // second text.
    texts.resize(fields.size());
    return texts;
}

}  // namespace

// Only reports; it holds no view to restore. The callers here leave the view unchanged by
// returning nullopt right after it.
void RefuseView(const std::string& reason) {
    SysBeep(1);
    StandardAlert(kAlertCautionAlert, Text(reason), "The view stays as it was.", nullptr);
}

std::optional<ViewSettings> AskFloor(const ViewSettings& view) {
    const auto texts = Ask("Decibel Floor",
                           "The level at the bottom of the colour map, in dBFS (a full-scale sine reads 0 dBFS), "
                           "from " + ViewNumber(ViewSettings::sLowestFloor) + " to " +
                               ViewNumber(ViewSettings::sHighestFloor) + ".",
                           {{"Floor (dBFS):", Number(view.floor)}});
    if (!texts) return std::nullopt;
    const Typed<double> floor = TypedFloor((*texts)[0]);
    // An absent value marks a refusal, and the reason is then what the alert shows.
    if (!floor.value) {
        RefuseView(floor.reason);
        return std::nullopt;
    }
    // Working on a copy carries the other settings over and leaves the caller's view untouched.
    ViewSettings next = view;
    next.floor = *floor.value;
    return next;
}

std::optional<ViewSettings> AskA4(const ViewSettings& view) {
    const auto texts = Ask("A4 Pitch",
                           "The pitch of A4 that the note names count from, in Hz (" +
                               ViewNumber(ViewSettings::sDefaultA4) + " by default), from " +
                               ViewNumber(ViewSettings::sLowestA4) + " to " + ViewNumber(ViewSettings::sHighestA4) +
                               ".",
                           {{"A4 (Hz):", Number(view.a4)}});
    if (!texts) return std::nullopt;
    const Typed<double> a4 = TypedA4((*texts)[0]);
    if (!a4.value) {
        RefuseView(a4.reason);
        return std::nullopt;
    }
    ViewSettings next = view;
    next.a4 = *a4.value;
    return next;
}

std::optional<ViewSettings> AskBand(const ViewSettings& view, double topHz, int numBins) {
    // The fields start from the band worked out for this topHz, not from the raw bandLow and
    // bandHigh. Confirming them unaltered therefore submits those printed numbers as a typed band.
    const Band shown = BandShown(view, topHz);
    const auto texts = Ask("Band",
                           "The lowest and the highest frequency the panels show, in Hz, from 0 to the top of the "
                           "band, " + ViewNumber(topHz) + " Hz.",
                           {{"Lowest (Hz):", Number(shown.low)}, {"Highest (Hz):", Number(shown.high)}});
    if (!texts) return std::nullopt;
    // Both ends are judged in one call, along with the scale and the spectrum's size, so one
    // reason covers the pair and neither end is taken alone.
    const Typed<Band> band = TypedBand((*texts)[0], (*texts)[1], view.scale, topHz, numBins);
    if (!band.value) {
        RefuseView(band.reason);
        return std::nullopt;
    }
    ViewSettings next = view;
    next.bandLow = band.value->low;
    next.bandHigh = band.value->high;
    return next;
}
