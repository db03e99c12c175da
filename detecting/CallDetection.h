// Detecting calls in the application, into the selection table: live while a
// take is recorded (Analysis -> Detect While Recording), each call boxed
// within a second of its end, and over the whole take or file (Analysis ->
// Detect...), behind a progress bar with Cancel. Detect... asks for the
// detector's settings and keeps them for the live detection too. The columns
// are the main window's when a detection starts; a live detection keeps
// those of its take's start, so the same take detected afterwards with the
// same settings gives the same table. A detection's events go into the table
// as one undo step, each measured as Add Selection measures it, annotated
// "detected" with its peak SNR.
#pragma once

#include "DetectorSettings.h"
#include "SoundDetector.h"
#include "Toolbox.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Measuring;
class RamSoundBuffer;
class SelectionModel;
class SoundAnalyzer;
class SoundSourceInterface;

class CallDetection {
public:
    struct Core {
        SoundSourceInterface* soundSourceInterface;
        RamSoundBuffer* ramSoundBuffer;
        SoundAnalyzer* soundAnalyzer;
        Measuring* measuring;
        SelectionModel* model;
    };

    // How often a live detection looks at the take: with the detector's
    // gap and the filter's reach, a call is boxed well within a second.
    static constexpr EventTime sLiveInterval = 0.2;

    explicit CallDetection(const Core& core);
    ~CallDetection();
    CallDetection(const CallDetection&) = delete;
    CallDetection& operator=(const CallDetection&) = delete;

    void AddCommands(const std::function<void(UInt32, std::function<void()>)>& add);
    // A take started: a live detection starts with it, when chosen.
    void TakeStarted();

    // The commands, also for tests. Detect asks for the settings first;
    // DetectTake uses those kept. False when nothing was detected because the
    // user cancelled or the take holds no sound.
    bool Detect();
    bool DetectTake();
    void SetLive(bool on);
    bool IsLive() const { return liveChosen; }
    // The settings a detection starting now uses.
    DetectorSettings SettingsNow() const;

private:
    static void LiveTimer(EventLoopTimerRef timer, void* userData);
    void FollowTake();
    void StopFollowing();
    void AddEvents(const std::vector<DetectedEvent>& events, const HeldSound& sound, const DetectorSettings& settings,
                   const QString& what);
    void ShowLiveMark();

    Core core;
    // Thresholds and durations as chosen; their columns and band follow
    // the main window unless a band was chosen.
    DetectorSettings chosen;
    std::optional<FrequencyBand> chosenBand;
    bool liveChosen = false;
    std::unique_ptr<SoundDetector> live;
    EventLoopTimerRef timer = nullptr;
};
