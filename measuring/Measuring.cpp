// Measures the section for the windows, the marks and the exports.
#include "Measuring.h"

#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "MeasurementText.h"
#include "MusicalNotes.h"
#include "NumberText.h"
#include "RamSoundBuffer.h"
#include "SectionAnalyzer.h"
#include "SectionExports.h"
#include "SectionMeasurement.h"
#include "SelectionTable.h"
#include "SoundFileOpener.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"

#include <algorithm>

namespace {

// A take that was never opened from a file has no name of its own.
const char* const kRecordedTakeName = "Recorded take";
// Exported pictures have this fixed size, whatever the size of the window on screen.
constexpr int kPictureWidth = 900;
constexpr int kPictureHeight = 420;

QString Text(const std::string& text) { return QString::fromStdString(text); }

QString Seconds(int64_t sample) { return Text(FixedText(SampleTime(double(sample)), 3)); }

// Which part of the take is measured, and whether inside or around the section.
QString SectionLine(const SoundSection& s) {
    const QString band = QString("%1 Hz to %2 Hz").arg(Text(FixedText(s.band.low, 1)), Text(FixedText(s.band.high, 1)));
    if (s.mode == SectionMode::kInclude) {
        return QString("Include: %1 s to %2 s, %3").arg(Seconds(s.time.begin), Seconds(s.time.end), band);
    }
    // Exclude needs both stretches named, since what is measured is the shown one less the
    // section: shown 0 to 10 s with a section of 4 to 6 s leaves 0 to 4 s and 6 to 10 s.
    return QString("Exclude: the shown %1 s to %2 s outside %3 s to %4 s, within %5")
        .arg(Seconds(s.shown.begin), Seconds(s.shown.end), Seconds(s.time.begin), Seconds(s.time.end), band);
}

QString TransformLine(const FrequencySettings& f) {
    return QString("Transform %1 points (%2 Hz a bin), Hann window, 50 % overlap")
        .arg(f.transformSize)
        .arg(Text(FixedText(f.BinWidth(), 2)));
}

QString FramesLine(const BandSpectrum& spectrum) {
    if (spectrum.zeroPadded) return "One zero-padded transform: the section is shorter than the transform";
    return QString("%1 frames").arg(spectrum.numFrames);
}

// The frequency window's plot and table of a spectrum in a view. The
// harmonics are found for the Harmonics view only, and returned for its marks.
std::optional<HarmonicAnalysis> PlotAndTable(const BandSpectrum& spectrum, const SpectrumMeasures& measures,
                                             FrequencyView view, AnalysisContent& content) {
    // Stays empty in the other three views, and the plot, the table and the caller's marks all
    // take that as having no harmonics to show.
    std::optional<HarmonicAnalysis> harmonics;
    if (view == FrequencyView::kHarmonics) harmonics = FindHarmonics(spectrum);
    content.plot = FrequencyPlot(spectrum, measures, harmonics, view);
    content.table = FrequencyTable(measures, harmonics, view);
    return harmonics;
}

// The lengths are kept in seconds and shown in milliseconds: a minimumLength of 0.005 reads as 5
// ms.
QString PulseSettingsLine(const PulseSettings& p) {
    return QString("Threshold %1 dB below the maximum, min pulse %2 ms, min gap %3 ms")
        .arg(p.thresholdDb)
        .arg(p.minimumLength * 1000.0)
        .arg(p.minimumGap * 1000.0);
}

QString ColumnsLine(const ColumnSettings& c, std::size_t count) {
    return QString("Spectrogram columns: transform %1 points, bandwidth %2, hop %3 samples, %4 columns")
        .arg(c.transformSize)
        .arg(c.stride)
        .arg(c.hop)
        .arg(count);
}

QString FrequencyReadout(double hz, double db) {
    // A note name needs a frequency above zero, as pitch goes by the logarithm; at the plot's 0 Hz
    // edge the readout leaves it out.
    const QString note = hz > 0.0 ? "  " + Text(NoteName(hz)) : QString();
    return QString("%1 Hz%2  %3 dB").arg(Text(FixedText(hz, 1)), note, Text(FixedText(db, 1)));
}

QString TimeReadout(double s, double db) {
    return QString("%1 s  %2 dB").arg(Text(FixedText(s, 3)), Text(FixedText(db, 1)));
}

// Carries the section's time along with the frequencies, so the main window can tell which stretch
// the harmonics belong to. Without an analysis the list stays empty.
MarkedSection HarmonicMarks(const SoundSection& section, const std::optional<HarmonicAnalysis>& harmonics) {
    MarkedSection marked{section.time, {}, {}};
    if (harmonics) {
        for (const Harmonic& h : harmonics->harmonics) marked.harmonicHz.push_back(h.frequency);
    }
    return marked;
}

MarkedSection PulseMarks(const SoundSection& section, const PulseAnalysis& pulses) {
    MarkedSection marked{section.time, {}, {}};
    for (const Pulse& p : pulses.pulses) marked.pulses.push_back({p.start, p.end});
    return marked;
}

}  // namespace

Measuring::Measuring(const Core& theCore)
    : core(theCore), frequencyWindow("FrequencyWindow"), timeWindow("TimeWindow") {
    // These listeners hold this, so the object has to stay at one address for as long as its
    // windows may call them.
    frequencyWindow.SetControlListener([this](SInt32 id) { FrequencyControl(id); });
    timeWindow.SetControlListener([this](SInt32 id) { TimeControl(id); });
    frequencyWindow.SetReadoutMaker(FrequencyReadout);
    timeWindow.SetReadoutMaker(TimeReadout);
}

// The timer was given this as its user data and would otherwise go on firing into a destroyed
// object.
Measuring::~Measuring() { StopLiveTimer(); }

// Ties each menu command to a method. The callbacks keep this, so they must not be run after this
// object is gone. In the four export commands, true picks the frequency measurement and false the
// time one.
void Measuring::AddCommands(const std::function<void(UInt32, std::function<void()>)>& add) {
    add('rfqv', [this] { ShowFrequency(FrequencyView::kRaw); });
    add('nfqv', [this] { ShowFrequency(FrequencyView::kNormalized); });
    add('fqbw', [this] { ShowFrequency(FrequencyView::kBandwidth); });
    add('fqhm', [this] { ShowFrequency(FrequencyView::kHarmonics); });
    add('rtmv', [this] { ShowTime(TimeView::kRaw); });
    add('ntmv', [this] { ShowTime(TimeView::kNormalized); });
    add('tmit', [this] { ShowTime(TimeView::kIntervals); });
    add('svfp', [this] { ExportPictureOf(true); });
    add('svtp', [this] { ExportPictureOf(false); });
    add('svft', [this] { ExportMeasurementText(true); });
    add('svtt', [this] { ExportMeasurementText(false); });
    add('svst', [this] { AddToSelectionTable(); });
}

// Gathers what the main window, the recording buffer and the include setting say at this moment.
// Nothing is kept between calls, so each measurement starts from the present page and selection.
TakeView Measuring::View() const {
    TakeView view{core.mainWindow->GetPageGeometry()};
    view.pageStart = core.mainWindow->GetWindowBufferPosition()->GetWindowPositionInBuffer();
    const MainWindowSelection& selection = *core.mainWindow->GetMainWindowSelection();
    view.hasSelection = selection.SelectedSamples(&view.selectionBegin, &view.selectionEnd);
    view.selection = selection.GetSelectionRect();
    view.samples = core.ramSoundBuffer->GetStart();
    view.numRecorded = core.ramSoundBuffer->GetBufferNumRecordedShorts();
    view.mode = core.sectionAnalyzer->GetIncludeSection() ? SectionMode::kInclude : SectionMode::kExclude;
    return view;
}

// Besides giving the section, this brings settings.columns up to date with the page. Call it
// before handing settings to an analysis, or the time measurement would use the columns of an
// earlier page.
SoundSection Measuring::Section() {
    const TakeView view = View();
    settings.columns = ColumnsOfPage(view.page, view.pageStart);
    return SectionOfView(view);
}

// A selection made during recording ends the live view: the user then gets that section measured
// instead of the last second.
bool Measuring::IsLive() const {
    return core.soundSourceInterface->GetIsRecording() && !core.mainWindow->GetMainWindowSelection()->HasSelection();
}

QString Measuring::SourceName() const {
    const QString name = core.soundFileOpener->GetFileName();
    return name.isEmpty() ? QString(kRecordedTakeName) : name;
}

// The order matters: the refresh reads frequencyView for its title, plot and table, and
// UpdateMarks counts this window's marks only once it is shown. The timer is started even when
// nothing is being recorded, so that a recording begun later is picked up.
void Measuring::ShowFrequency(FrequencyView view) {
    frequencyView = view;
    frequencyWindow.Show();
    RefreshFrequency(true);
    StartLiveTimer();
}

// No timer here: the time window has no live form and is measured again only on a command, a
// control or a changed section.
void Measuring::ShowTime(TimeView view) {
    timeView = view;
    timeWindow.Show();
    RefreshTime(true);
}

// Passes false for told, so a section that cannot be measured is explained in the window without a
// beep. Closed windows are not measured at all.
void Measuring::SectionChanged() {
    if (frequencyWindow.IsShown()) RefreshFrequency(false);
    if (timeWindow.IsShown()) RefreshTime(false);
}

// While live there is no section to measure and so nothing to refuse; told plays no part then.
void Measuring::RefreshFrequency(bool told) {
    if (IsLive()) return RefreshLive();
    bool refused = false;
    const SoundSection section = Section();
    AnalysisContent content = FrequencyContentOf(section, &frequencyMarks, &refused);
    Show(frequencyWindow, std::move(content), refused && told);
}

// Serves both the window and the exported picture, so it changes no window and gives the marks and
// the refusal back through its pointers. Both are set on either path. A refused section still
// yields a title and status lines, the last of them the reason, with plot and table left empty.
AnalysisContent Measuring::FrequencyContentOf(const SoundSection& section, MarkedSection* marked, bool* refused) {
    AnalysisContent content{FrequencyViewTitle(frequencyView), {TransformLine(settings.frequency), SectionLine(section)}, {}, {}};
    const Refusable<FrequencyAnalysis> analysis = AnalyseFrequency(section, settings);
    *marked = {};
    *refused = analysis.IsRefused();
    if (*refused) {
        content.status.push_back(RefusalText(analysis.GetRefusal()));
        return content;
    }
    content.status.push_back(FramesLine(analysis->spectrum));
    const std::optional<HarmonicAnalysis> harmonics =
        PlotAndTable(analysis->spectrum, analysis->measures, frequencyView, content);
    // Outside the Harmonics view the marks stay cleared, so switching from it to another view
    // takes the old harmonics away.
    if (harmonics) *marked = HarmonicMarks(section, harmonics);
    return content;
}

// The live spectrum measures the last second across the whole displayed band.
void Measuring::RefreshLive() {
    const TakeView view = View();
    const FrequencyBand band = BandOfRows(view.page, 0, view.page.GetPanelSize() - 1);
    const BandSpectrum spectrum =
        liveSpectrum.Update(view.samples, view.numRecorded, band, settings.frequency.transformSize);
    AnalysisContent content{FrequencyViewTitle(frequencyView), {TransformLine(settings.frequency)}, {}, {}};
    content.status.push_back("Live: the last second of the take");
    // Until one whole transform has been recorded there is no power to measure, and the window
    // shows just the title and status lines.
    if (spectrum.numFrames > 0) PlotAndTable(spectrum, MeasureSpectrum(spectrum), frequencyView, content);
    // The harmonics of an earlier section do not belong to the running take, so the next
    // UpdateMarks must not find them here.
    frequencyMarks = {};
    frequencyWindow.SetContent(std::move(content));
}

// The section is taken first because Section also renews the column settings that the analysis and
// its status line use.
void Measuring::RefreshTime(bool told) {
    bool refused = false;
    const SoundSection section = Section();
    AnalysisContent content = TimeContentOf(section, &timeMarks, &refused);
    Show(timeWindow, std::move(content), refused && told);
}

AnalysisContent Measuring::TimeContentOf(const SoundSection& section, MarkedSection* marked, bool* refused) {
    AnalysisContent content{TimeViewTitle(timeView), {PulseSettingsLine(settings.pulses), SectionLine(section)}, {}, {}};
    const Refusable<TimeAnalysis> analysis = AnalyseTime(section, settings);
    *marked = {};
    *refused = analysis.IsRefused();
    if (*refused) {
        content.status.push_back(RefusalText(analysis.GetRefusal()));
        return content;
    }
    // The pulses are found once and shared by the marks, the plot and the table, so the three
    // agree on where each pulse lies.
    const PulseAnalysis pulses = FindPulses(analysis->envelope, settings.pulses);
    if (timeView == TimeView::kIntervals) *marked = PulseMarks(section, pulses);
    content.status.push_back(ColumnsLine(settings.columns, analysis->envelope.times.size()));
    content.plot = TimePlot(analysis->envelope, pulses, timeView);
    content.table = TimeTable(analysis->measures, pulses, timeView);
    return content;
}

// A refusal beeps when the user asked: a menu command or a control. When
// the section changes under an open window, the window says it.
void Measuring::Show(AnalysisWindow& window, AnalysisContent content, bool beep) {
    if (beep) SysBeep(1);
    window.SetContent(std::move(content));
    UpdateMarks();
}

// The marks of the windows that show them; the main window draws them again
// only when they changed, so its redraw, which measures again, ends there.
void Measuring::UpdateMarks() {
    // Harmonics come from the frequency window and pulses from the time window, merged into one
    // set. A closed window adds nothing, though its last marks are still stored.
    MarkedSection marked = frequencyWindow.IsShown() ? frequencyMarks : MarkedSection{};
    if (timeWindow.IsShown()) {
        marked.time = timeMarks.time;
        marked.pulses = timeMarks.pulses;
    }
    // Reduces marks that count as empty to the default value, so that a leftover difference
    // between two empty sets does not cause a redraw.
    if (marked.IsEmpty()) marked = {};
    if (marks.SetMarks(std::move(marked))) core.mainWindow->RedrawShownPage();
}

void Measuring::FrequencyControl(SInt32 id) {
    int& size = settings.frequency.transformSize;
    // ID 1 halves the size and any other ID doubles it: 1024 becomes 512 or 2048. Going by factors
    // of two keeps a power of two a power of two. A size beyond the limits beeps and leaves the
    // setting as it was.
    const int wanted = id == 1 ? size / 2 : size * 2;
    if (wanted < FrequencySettings::sMinTransformSize || wanted > FrequencySettings::sMaxTransformSize) {
        SysBeep(1);
        return;
    }
    size = wanted;
    RefreshFrequency(true);
}

// Odd IDs lower a setting, even ones raise it: threshold, min pulse, min gap.
void Measuring::TimeControl(SInt32 id) {
    // Pairs of IDs share a setting: 1 and 2 the threshold, 3 and 4 the min pulse, 5 and up the min
    // gap. ID 4 thus raises minimumLength by one sLengthStep.
    PulseSettings& p = settings.pulses;
    const double direction = id % 2 == 1 ? -1.0 : 1.0;
    double* value = id <= 2 ? &p.thresholdDb : id <= 4 ? &p.minimumLength : &p.minimumGap;
    const double step = id <= 2 ? sThresholdStepDb : sLengthStep;
    // The two lengths are in seconds, so they may reach one second.
    const double highest = id <= 2 ? sMaxThresholdDb : 1.0;
    // Rounding to a whole number of steps keeps floating-point error from piling up. With a step
    // of 0.1, taking 0.3 down three times by plain subtraction ends a hair below zero and would be
    // refused; rounded, it reaches 0.
    const double wanted = std::round((*value + direction * step) / step) * step;
    if (wanted < 0.0 || wanted > highest) {
        SysBeep(1);
        return;
    }
    *value = wanted;
    RefreshTime(true);
}

void Measuring::StartLiveTimer() {
    // Showing another frequency view while the window is open must not add a second timer, whose
    // reference would overwrite the first and leave that one impossible to remove.
    if (liveTimer) return;
    InstallEventLoopTimer(GetMainEventLoop(), sLiveInterval, sLiveInterval, LiveTimer, this, &liveTimer);
}

void Measuring::StopLiveTimer() {
    if (liveTimer) RemoveEventLoopTimer(liveTimer);
    // Clearing the reference lets StartLiveTimer install a new timer and makes a second stop
    // harmless.
    liveTimer = nullptr;
}

// The timer runs while the frequency window is open; it draws only while live.
void Measuring::LiveTimer(EventLoopTimerRef, void* userData) {
    // A closed window is noticed at the next tick, when the timer removes itself; ShowFrequency
    // starts it again. When the take stops being live, the tick leaves the last content standing
    // until something else refreshes it.
    auto* self = static_cast<Measuring*>(userData);
    if (!self->frequencyWindow.IsShown()) return self->StopLiveTimer();
    if (self->IsLive()) self->RefreshLive();
}

void Measuring::PointerMoved(WindowRef window, Point where) {
    frequencyWindow.PointerMoved(window, where);
    timeWindow.PointerMoved(window, where);
}

// The picture is of the section, measured as the window would measure it,
// even while the window shows the live spectrum; a refused section beeps.
void Measuring::ExportPictureOf(bool frequency) {
    // The marks go into a throwaway, because an export must not change those shown in the main
    // window.
    bool refused = false;
    MarkedSection unused;
    const SoundSection section = Section();
    const AnalysisContent content = frequency ? FrequencyContentOf(section, &unused, &refused)
                                              : TimeContentOf(section, &unused, &refused);
    if (refused) {
        SysBeep(1);
        return;
    }
    const QImage picture = AnalysisPicture(content, SourceName(), kPictureWidth, kPictureHeight);
    ExportPicture(picture, frequency ? "Export Frequency Picture" : "Export Time Picture");
}

// The texts come from the whole measurement, as the command line's do.
void Measuring::ExportMeasurementText(bool frequency) {
    // Measures afresh rather than reading a window's content, so it works with both windows
    // closed, yet with the transform size and pulse settings chosen by their controls.
    const Refusable<SectionMeasurement> measurement = MeasureSection(Section(), settings);
    if (measurement.IsRefused()) {
        SysBeep(1);
        return;
    }
    const std::string source = SourceName().toStdString();
    if (frequency) {
        ExportText(FrequencyText(source, measurement.Get()), "Export Frequency Text");
    } else {
        ExportText(TimeText(source, measurement.Get()), "Export Time Text");
    }
}

void Measuring::AddToSelectionTable() {
    // Measured before the export begins, so a refused section beeps and no table is touched.
    const Refusable<SectionMeasurement> measurement = MeasureSection(Section(), settings);
    if (measurement.IsRefused()) {
        SysBeep(1);
        return;
    }
    // The callback refers to the local measurement, so it has to run before this method returns.
    ExportTableRow([&](const QString& path) { return AppendToSelectionTable(path, measurement.Get()); });
}
