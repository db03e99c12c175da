/*
 * Runs a program as a child process and gathers its exit status and output. The ways of running
 * differ only in the environment or limit set before the start; all of them end in Finished, which
 * waits and reads the results.
 */
#include "ProgramRun.h"

#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kShadowMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested, since a compiler without __has_feature could not parse the call on the #elif line.
constexpr bool kShadowMemory = true;
#else
constexpr bool kShadowMemory = false;
#endif
#else
constexpr bool kShadowMemory = false;
#endif

ProgramRun Finished(QProcess& process) {
    process.waitForFinished(120000);
    return ProgramRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                      QString::fromLocal8Bit(process.readAllStandardOutput()),
                      QString::fromLocal8Bit(process.readAllStandardError())};
}

}  // namespace

QProcessEnvironment WithoutDisplay() {
    // Static, because the returned environment holds only the path, and QTemporaryDir removes its
    // folder when destroyed.
    static const QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    return environment;
}

ProgramRun RunProgram(const QString& program, const QStringList& arguments) {
    return RunProgram(program, arguments, WithoutDisplay());
}

ProgramRun RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return Finished(process);
}

ProgramRun RunProgramWithDataLimit(const QString& program, const QStringList& arguments, long bytes) {
    QProcess process;
    process.setProcessEnvironment(WithoutDisplay());
    // Runs in the child between fork and exec, so the limit never binds the test program itself.
    if (!kShadowMemory) process.setChildProcessModifier([bytes] {
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        setrlimit(RLIMIT_DATA, &limit);
    });
    process.start(program, arguments);
    return Finished(process);
}
