// The files a command that reads one sound file must refuse, made beside a
// good one, and the check of its one-line refusal.
#pragma once

#include "ProgramRun.h"

#include <QString>
#include <QStringList>

// Beside the good file folder/take.wav: nowhere.wav (none), empty.wav, a
// folder folder.wav, plain.txt (text) and cut.wav (take.wav cut in half).
// False when one could not be made.
bool MakeUnreadableFiles(const QString& folder);

// The arguments with FILE standing for folder/take.wav and each name above
// for its path in folder.
QStringList WithFilePaths(const QString& folder, const QStringList& arguments);

// The run ended with status, printed nothing on the standard output, and one
// line on the error output that starts with the program's name and says says.
void ExpectOneLineRefusal(const ProgramRun& run, int status, const char* says);
