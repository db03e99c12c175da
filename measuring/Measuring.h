// The Section menu's analyses: the frequency and the time window, the marks
// they put on the main window, and the section's exports. It reads the
// section from the main window, measures it with the analysis library, and
// hands the windows what to show whenever the section, Include/Exclude or a
// setting changes. While recording with no selection the frequency window
// shows the last second of the take, ten times a second.
#pragma once

#include "AnalysisSettings.h"
#include "AnalysisWindow.h"
#include "FrequencyContent.h"
#include "LiveSpectrum.h"
#include "SectionMarks.h"
#include "SectionOfView.h"
#include "TimeContent.h"

#include <functional>
#include <memory>

class MainWindow;
class RamSoundBuffer;
class SectionAnalyzer;
class SoundFileOpener;
class SoundSourceInterface;

class Measuring {
public:
    static constexpr double sLiveInterval = 0.1;  // seconds between live spectra
    static constexpr double sThresholdStepDb = 1.0;
    static constexpr double sLengthStep = 0.001;  // seconds: min pulse and min gap steps
    static constexpr double sMaxThresholdDb = 100.0;

    struct Core {
        MainWindow* mainWindow;
        RamSoundBuffer* ramSoundBuffer;
        SoundSourceInterface* soundSourceInterface;
        SectionAnalyzer* sectionAnalyzer;
        SoundFileOpener* soundFileOpener;
    };

    explicit Measuring(const Core& core);
    ~Measuring();
    Measuring(const Measuring&) = delete;
    Measuring& operator=(const Measuring&) = delete;

    // Hands each Section menu command and its action to add.
    void AddCommands(const std::function<void(UInt32, std::function<void()>)>& add);
    PageOverlay* GetMarks() { return &marks; }
    // The section, Include/Exclude or the main window's settings may have
    // changed: the open windows measure again.
    void SectionChanged();
    void PointerMoved(WindowRef window, Point where);

    AnalysisWindow& GetFrequencyWindow() { return frequencyWindow; }
    AnalysisWindow& GetTimeWindow() { return timeWindow; }
    const AnalysisSettings& GetSettings() const { return settings; }
    // The section the analyses measure now.
    SoundSection Section();

    static void LiveTimer(EventLoopTimerRef timer, void* userData);

private:
    TakeView View() const;
    bool IsLive() const;
    QString SourceName() const;
    void ShowFrequency(FrequencyView view);
    void ShowTime(TimeView view);
    // Measure again; told: the user asked, so a refusal beeps.
    void RefreshFrequency(bool told);
    void RefreshTime(bool told);
    void RefreshLive();
    // What a window shows of the section, and the marks it puts on it.
    AnalysisContent FrequencyContentOf(const SoundSection& section, MarkedSection* marked, bool* refused);
    AnalysisContent TimeContentOf(const SoundSection& section, MarkedSection* marked, bool* refused);
    void Show(AnalysisWindow& window, AnalysisContent content, bool beep);
    void UpdateMarks();
    void FrequencyControl(SInt32 id);
    void TimeControl(SInt32 id);
    void StartLiveTimer();
    void StopLiveTimer();
    void ExportPictureOf(bool frequency);
    void ExportMeasurementText(bool frequency);
    void AddToSelectionTable();

    Core core;
    AnalysisSettings settings;
    FrequencyView frequencyView = FrequencyView::kRaw;
    TimeView timeView = TimeView::kRaw;
    AnalysisWindow frequencyWindow;
    AnalysisWindow timeWindow;
    SectionMarks marks;
    MarkedSection frequencyMarks, timeMarks;
    LiveSpectrum liveSpectrum;
    EventLoopTimerRef liveTimer = nullptr;
};
