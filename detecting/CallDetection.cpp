/*
 * Searches the recorded sound for calls and puts them into the selection table, either the whole
 * buffer at once or bit by bit while a take runs. Detect stores the checked input in chosen and
 * chosenBand, and SettingsNow joins these with the main window's columns for whichever detection
 * starts next. For a live detection, TakeStarted makes the detector and a repeating timer,
 * FollowTake hands the detector the buffer at each tick, and StopFollowing drops both. Either way
 * the events end in AddEvents, which measures them and appends them as one batch.
 */
#include "CallDetection.h"

#include "DetectionTable.h"
#include "MadeSelections.h"
#include "Measuring.h"
#include "NumberText.h"
#include "ProgressBox.h"
#include "RamSoundBuffer.h"
#include "SectionBatchMeasurer.h"
#include "SelectionColumns.h"
#include "SelectionModel.h"
#include "SoundAnalyzer.h"
#include "SoundSourceInterface.h"
#include "TakeDetection.h"
#include "ValuesDialog.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr UInt32 kDetectCommand = 'dtct';
constexpr UInt32 kDetectLiveCommand = 'dtlv';
// ShowLiveMark finds the item to check by this menu ID and position, so both must agree with the
// menu's layout.
constexpr SInt16 kAnalysisMenuID = 129;
constexpr UInt16 kDetectLiveItem = 22;

// QString::number writes in the C locale whatever the system's is, which is the form TypedNumber
// reads back from the fields.
QString Number(double value) { return QString::number(value, 'g', 12); }

// The event as a row of the table: measured as Add Selection measures a
// selection, annotated, with its peak SNR.
Selection DetectedRow(const DetectedEvent& event, const HeldSound& sound, const DetectorSettings& settings,
                      const AnalysisSettings& analysis) {
    const Refusable<SectionMeasurement> m = MeasureEvent(event, sound, settings.band, analysis);
    const double begin = SampleTime(double(event.begin)), end = SampleTime(double(event.end));
    // An event that cannot be measured still gets a row, made from its times, the band searched
    // and its peak SNR alone.
    if (m.IsRefused()) return DetectedSelection(begin, end, settings.band.low, settings.band.high, event.peakSnrDb);
    Selection row = MeasuredSelection(m.Get());
    row.annotation = kDetectedAnnotation;
    row.views.front()[columns::kAnnotation] = kDetectedAnnotation;
    row.views.front()[columns::kPeakSnr] = QString::fromStdString(DecibelText(event.peakSnrDb));
    return row;
}

// A typed number in the C locale's writing; nothing when it is not a finite one.
std::optional<double> TypedNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // The C locale also reads "inf" and "nan" as numbers, so a successful conversion is not
    // enough.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The settings typed into Detect...'s fields (the band's ends, then the
// limits' numbers in order) over now, or nothing with the reason in refusal.
std::optional<DetectorSettings> TypedSettings(const std::vector<QString>& texts, const DetectorSettings& now,
                                              QString* refusal) {
    // A copy, so that a refusal halfway through leaves the caller's settings as they were, and the
    // columns carry over untouched.
    DetectorSettings typed = now;
    const std::optional<double> low = TypedNumber(texts[0]), high = TypedNumber(texts[1]);
    // The order matters: a field that did not parse must end the test before its value is read,
    // and bins are counted only for a band that runs upwards.
    if (!low || !high || *low < 0.0 || *high <= *low || *high > now.band.high ||
        ColumnBandBins({*low, *high}, now.columns).Count() == 0) {
        *refusal = QString("The band must run upwards from 0 Hz to %1 Hz at most and hold a bin of the columns.")
                       .arg(Number(now.band.high));
        return std::nullopt;
    }
    typed.band = {*low, *high};
    for (std::size_t i = 0; i < DetectorLimits().size(); ++i) {
        const DetectorLimit& limit = DetectorLimits()[i];
        // The first two texts are the band's ends, so limit i is in text i + 2; Detect builds its
        // fields in this same order.
        const std::optional<double> value = TypedNumber(texts[i + 2]);
        if (!value || !limit.Allows(*value)) {
            const QString rule(limit.rule);
            *refusal = QString("%1 %2%3.").arg(limit.label, rule.left(1).toUpper(), rule.mid(1));
            return std::nullopt;
        }
        typed.*limit.setting = *value;
    }
    if (const auto durations = DurationsRefusal(typed)) {
        *refusal = QString::fromStdString(*durations);
        return std::nullopt;
    }
    return typed;
}

}  // namespace

CallDetection::CallDetection(const Core& theCore) : core(theCore) {}

// The timer holds a bare pointer to this object, so it must be removed before the object goes.
CallDetection::~CallDetection() { StopFollowing(); }

void CallDetection::AddCommands(const std::function<void(UInt32, std::function<void()>)>& add) {
    add(kDetectCommand, [this] { Detect(); });
    add(kDetectLiveCommand, [this] { SetLive(!liveChosen); });
}

// The main window's columns on the grid through the take's first sample, and
// the band chosen, or else the whole band the window shows.
DetectorSettings CallDetection::SettingsNow() const {
    const SoundAnalyzer& analyzer = *core.soundAnalyzer;
    SectionBatchMeasurer::Request request;
    request.transformSize = analyzer.GetTransformSize();
    request.bandwidth = analyzer.GetBandwidth();
    request.overlap = analyzer.GetTransformOverlapScaler();
    // Only the thresholds and durations of chosen survive here; its columns and band are replaced
    // below.
    DetectorSettings settings = chosen;
    settings.columns = SectionBatchMeasurer::SettingsFor(request).columns;
    settings.band = SectionBatchMeasurer::DisplayedBand(request.transformSize, request.bandwidth);
    const double top = settings.band.high;
    // A chosen band is cut to what the window shows: 2000 to 20000 Hz becomes 2000 to 12000 Hz
    // when the top is 12000, while chosenBand keeps its ends for a wider window later.
    if (chosenBand) settings.band = {std::min(chosenBand->low, top), std::min(chosenBand->high, top)};
    return settings;
}

bool CallDetection::Detect() {
    const DetectorSettings now = SettingsNow();
    std::vector<TypedField> fields = {{"Lowest (Hz):", Number(now.band.low)},
                                      {"Highest (Hz):", Number(now.band.high)}};
    for (const DetectorLimit& limit : DetectorLimits()) fields.push_back({limit.label, Number(now.*limit.setting)});
    const auto texts = AskTypedValues("Detect Calls",
                                      "The band searched, in Hz, and the detector's settings. The calls found go "
                                      "into the selection table.",
                                      fields);
    if (!texts) return false;
    QString refusal;
    const std::optional<DetectorSettings> typed = TypedSettings(*texts, now, &refusal);
    if (!typed) {
        SysBeep(1);
        StandardAlert(kAlertStopAlert, "The calls could not be detected with these settings.", refusal, nullptr);
        return false;
    }
    // Kept before the search runs, so cancelling the progress box does not lose the settings
    // typed.
    chosen = *typed;
    chosenBand = typed->band;
    return DetectTake();
}

// The whole take or file as it is now, a piece at a time behind the box.
bool CallDetection::DetectTake() {
    const int64_t recorded = core.ramSoundBuffer->GetBufferNumRecordedShorts();
    if (recorded == 0) {
        SysBeep(1);
        return false;
    }
    const DetectorSettings settings = SettingsNow();
    ProgressBox box("Detecting calls…");
    const int16_t* take = core.ramSoundBuffer->GetStart();
    const auto events =
        DetectInTake(take, recorded, settings, [&box](double fraction) { return box.Update(fraction); });
    // No result means the search was cancelled, and the table stays as it was; a finished search
    // that found no call still returns true.
    if (!events) return false;
    AddEvents(*events, {take, 0, recorded}, settings, "Detect Calls");
    return true;
}

void CallDetection::AddEvents(const std::vector<DetectedEvent>& events, const HeldSound& sound,
                              const DetectorSettings& settings, const QString& what) {
    // FollowTake comes here at each tick, found events or not, and an empty batch must not reach
    // the table as a step to undo.
    if (events.empty()) return;
    AnalysisSettings analysis = core.measuring->GetSettings();
    // The columns are those the events were found with, which during a take may differ from the
    // window's present ones; the other analysis settings are the current ones.
    analysis.columns = settings.columns;
    std::vector<Selection> rows;
    for (const DetectedEvent& event : events) rows.push_back(DetectedRow(event, sound, settings, analysis));
    core.model->Append(std::move(rows), what);
}

// Switching on starts nothing by itself: only TakeStarted makes a detector, so a take already
// running is not followed. Switching off takes effect at once and drops an event still open.
void CallDetection::SetLive(bool on) {
    liveChosen = on;
    ShowLiveMark();
    if (!on) StopFollowing();
}

void CallDetection::ShowLiveMark() {
    if (MenuRef menu = GetMenuHandle(kAnalysisMenuID)) CheckMenuItem(menu, kDetectLiveItem, liveChosen);
}

void CallDetection::TakeStarted() {
    // A new take can start before a tick has seen the last one end; without this, the old timer
    // would run on with its reference overwritten.
    StopFollowing();
    if (!liveChosen) return;
    live = std::make_unique<SoundDetector>(SettingsNow());
    InstallEventLoopTimer(GetMainEventLoop(), sLiveInterval, sLiveInterval, LiveTimer, this, &timer);
}

void CallDetection::StopFollowing() {
    if (timer) RemoveEventLoopTimer(timer);
    timer = nullptr;
    live.reset();
}

void CallDetection::LiveTimer(EventLoopTimerRef, void* userData) {
    static_cast<CallDetection*>(userData)->FollowTake();
}

// While the take goes on, the columns recorded so far; once it has ended, the
// last ones and the event still open.
void CallDetection::FollowTake() {
    if (!live) return;
    const HeldSound sound{core.ramSoundBuffer->GetStart(), 0, core.ramSoundBuffer->GetBufferNumRecordedShorts()};
    const bool going = core.soundSourceInterface->GetIsRecording();
    // Taken from the detector, not from SettingsNow, so that rows keep the columns and band fixed
    // at the take's start even if the window has changed since.
    const DetectorSettings settings = live->Settings();
    const std::vector<DetectedEvent> events = going ? live->Follow(sound) : live->Finish(sound);
    AddEvents(events, sound, settings, "Detect While Recording");
    // Finish has told the last events, so the timer must go, or the next tick would finish the
    // same detector again.
    if (!going) StopFollowing();
}
