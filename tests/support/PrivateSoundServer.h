// The private sound server of the real-sound-path tests, PulseAudio or
// PipeWire with its pulse server: started for a test and stopped even when
// the test fails (and by its watcher if the process dies). Its default input
// is a pipe source fed through fifo, its default output a null sink.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

enum class SoundServerKind { PulseAudio, PipeWire };

class SoundServer {
public:
    static void Start(SoundServerKind kind = SoundServerKind::PulseAudio);
    static void Stop();
    // Starts a server of the same kind in the same runtime folder, as a user
    // would start a new one after the old one went.
    static void Launch();
    // Sends every process of the server a signal and waits until they have
    // gone; those still there after a few seconds are killed.
    static void Kill(int signal);
    // Whether the server reads its pipe at the pace of its own clock and
    // sends silence while the pipe is empty, as PipeWire's does; PulseAudio's
    // takes what is fed at once, and sends nothing while nothing comes.
    static bool PacesItsPipe() { return kind == SoundServerKind::PipeWire; }

    static inline int pid = 0;  // the id of the server's process group
    static inline SoundServerKind kind = SoundServerKind::PulseAudio;
    static inline std::string fifo;
    static inline QTemporaryDir* folder = nullptr;
};

// The servers every real-path test runs on, as table rows named after them.
inline const auto kEverySoundServer = ::testing::Values(SoundServerKind::PulseAudio, SoundServerKind::PipeWire);
std::string SoundServerName(const ::testing::TestParamInfo<SoundServerKind>& info);
