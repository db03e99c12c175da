// The sound server's inputs and outputs, asked of the server itself, so that
// the settings dialog offers the names the streams connect to.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

struct SoundDeviceName {
    QByteArray id;        // the server's name of the source or sink
    QString description;  // what the desktop shows for it
};

enum class SoundDirection { kInput, kOutput };

// Empty when no server answers within a couple of seconds.
std::vector<SoundDeviceName> ListSoundDevices(SoundDirection direction);
