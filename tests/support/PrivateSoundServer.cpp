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

namespace {

// Whether every process of the group has gone within about seconds.
bool GroupEnds(int group, double seconds) {
    for (int i = 0; kill(-group, 0) == 0; ++i) {
        if (i >= int(seconds * 100)) return false;
        usleep(10000);
    }
    return true;
}

}  // namespace

void SoundServer::Kill(int signal) {
    kill(-pid, signal);
    // A PipeWire asked to end now and then hangs on its way out; then it is
    // ended as a crash would end it, so that the next server gets its place.
    if (!GroupEnds(pid, 4.0) && signal != SIGKILL) {
        kill(-pid, SIGKILL);
        GroupEnds(pid, 4.0);
    }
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
