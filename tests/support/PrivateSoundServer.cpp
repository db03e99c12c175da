#include "PrivateSoundServer.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <unistd.h>

void SoundServer::Start() {
    folder = new QTemporaryDir();
    const QString dir = folder->path() + "/run";
    Launch();
    qputenv("XDG_RUNTIME_DIR", dir.toUtf8());
    qputenv("PULSE_RUNTIME_PATH", (dir + "/pulse").toUtf8());
    fifo = (dir + "/src.fifo").toStdString();
}

void SoundServer::Launch() {
    pid = 0;
    const QString command = QString("bash %1/scripts/test-sound-server.sh start %2 %3")
                                .arg(TARVOLIN_SOURCE_DIR, folder->path() + "/run")
                                .arg(getpid());
    FILE* out = popen(command.toUtf8().constData(), "r");
    char line[64] = {};
    if (out && fgets(line, sizeof line, out)) pid = std::atoi(line);
    if (out) pclose(out);
}

void SoundServer::Kill(int signal) {
    kill(pid, signal);
    for (int i = 0; i < 400 && kill(pid, 0) == 0; ++i) usleep(10000);
}

void SoundServer::Stop() {
    if (pid > 0) {
        const QString command = QString("bash %1/scripts/test-sound-server.sh stop %2").arg(TARVOLIN_SOURCE_DIR).arg(pid);
        std::system(command.toUtf8().constData());
    }
    delete folder;
    folder = nullptr;
}
