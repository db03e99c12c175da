// The private PulseAudio server of the real-sound-path tests: started once for
// a test program and stopped even when a test fails (and by its watcher if the
// process dies). Its default input is a pipe source fed through fifo.
#pragma once

#include <QTemporaryDir>
#include <string>

class SoundServer {
public:
    static void Start();
    static void Stop();
    // Starts a server in the same runtime folder, as a user would start a
    // new one after the old one went.
    static void Launch();
    // Sends the server a signal and waits until it has gone.
    static void Kill(int signal);

    static inline int pid = 0;
    static inline std::string fifo;
    static inline QTemporaryDir* folder = nullptr;
};
