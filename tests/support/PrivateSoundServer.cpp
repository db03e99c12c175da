#include "PrivateSoundServer.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <unistd.h>

void SoundServer::Start(SoundServerKind serverKind) {
    kind = serverKind;
    folder = new QTemporaryDir();
    const QString dir = folder->path() + "/run";
    Launch();
    qputenv("XDG_RUNTIME_DIR", dir.toUtf8());
    qputenv("PULSE_RUNTIME_PATH", (dir + "/pulse").toUtf8());
    fifo = (dir + "/src.fifo").toStdString();
}

void SoundServer::Launch() {
    pid = 0;
    const QString command = QString("bash %1/scripts/test-sound-server.sh start %2 %3 %4")
                                .arg(TARVOLIN_SOURCE_DIR, folder->path() + "/run")
                                .arg(getpid())
                                .arg(kind == SoundServerKind::PipeWire ? "pipewire" : "pulseaudio");
    FILE* out = popen(command.toUtf8().constData(), "r");
    char line[64] = {};
    if (out && fgets(line, sizeof line, out)) pid = std::atoi(line);
    if (out) pclose(out);
}

void SoundServer::Kill(int signal) {
    kill(-pid, signal);
    for (int i = 0; i < 400 && kill(-pid, 0) == 0; ++i) usleep(10000);
}

void SoundServer::Stop() {
    if (pid > 0) {
        const QString command = QString("bash %1/scripts/test-sound-server.sh stop %2").arg(TARVOLIN_SOURCE_DIR).arg(pid);
        std::system(command.toUtf8().constData());
    }
    pid = 0;
    delete folder;
    folder = nullptr;
}

std::string SoundServerName(const ::testing::TestParamInfo<SoundServerKind>& info) {
    return info.param == SoundServerKind::PipeWire ? "PipeWire" : "PulseAudio";
}
