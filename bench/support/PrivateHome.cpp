// Moves a benchmark's home into a temporary folder of its own.
#include "PrivateHome.h"

#include <QDir>
#include <QSettings>
#include <benchmark/benchmark.h>

namespace {

constexpr const char* kXdgFolders[][2] = {{"XDG_CONFIG_HOME", ".config"},
                                           {"XDG_STATE_HOME", ".local/state"},
                                           {"XDG_DATA_HOME", ".local/share"},
                                           {"XDG_CACHE_HOME", ".cache"}};

}  // namespace

PrivateHome::PrivateHome() : folder(QDir::tempPath() + "/tarvolin-bench-home-XXXXXX") {
    // Ends the program at once: with no folder the path would be empty, and the home would become
    // "/.config" and its like.
    if (!folder.isValid()) qFatal("no temporary folder for the benchmark's home");
    const QString home = folder.path();
    qputenv("HOME", home.toUtf8());
    for (const auto& [variable, place] : kXdgFolders) qputenv(variable, (home + '/' + place).toUtf8());
    // Settings go to the same place that XDG_CONFIG_HOME now names.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home + "/.config");
}

int RunBenchmarksInPrivateHome(int argc, char** argv) {
    // A named object, so the folder lasts until the return; an unnamed one would remove it before
    // the first benchmark ran.
    const PrivateHome home;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
