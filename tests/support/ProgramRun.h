// The built program run as a user runs it from a shell with no display: a
// child process, its exit status and everything it printed.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun {
    int status;  // -1 when the program did not end normally (a crash)
    QString out;
    QString err;
};

// The environment with no display of any kind. A desktop session has a
// runtime folder; without one Qt warns on the error output.
QProcessEnvironment WithoutDisplay();

// Runs program with arguments in that environment and waits up to two minutes.
ProgramRun RunProgram(const QString& program, const QStringList& arguments);
// The same with the child's data (its heap and private memory) limited to
// bytes: a program that tries to hold more is refused its memory. Built with
// AddressSanitizer, whose shadow memory counts as data, the program runs
// without the limit; the normal build keeps it.
ProgramRun RunProgramWithDataLimit(const QString& program, const QStringList& arguments, long bytes);
// The same in another environment.
ProgramRun RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
