// The process that holds the sound input. Qt Multimedia connects to the sound
// server once per process and, once the server is lost for more than a few
// seconds, never again; so every take is read by a short-lived process of
// its own, the application's own program started with an option. A lost
// server, or a fault inside the sound stack, then ends only that process,
// and the next take finds whatever server runs by then.
//
// The helper writes "OK\n" and then the raw sound to its standard output, or
// one line of reason to its standard error and exits non-zero. It says why
// it ended on its standard error too. It reads
// commands from its standard input: 'p' pauses, 'r' resumes, and the end of
// the input stops it.
#pragma once

#include <QByteArray>
#include <QStringList>

// The option that makes the program the helper.
constexpr const char* kSoundInputHelperOption = "--sound-input-helper";

// The helper's arguments after the option: the chosen input (empty for the
// default one) and the input level.
QStringList SoundInputHelperArguments(const QByteArray& deviceId, double level);

bool IsSoundInputHelperCall(int argc, char** argv);
// Runs the helper until its input ends or the sound input breaks down;
// returns the exit status.
int RunSoundInputHelper(int argc, char** argv);

// The helper's lines on its standard error that count the bytes it had no
// room for, that say why it ended, and that tell a stretch of input lost on
// the way ("dropout: POSITION LENGTH", in samples, as soon as it is certain);
// any other line there is a message of the sound library's own.
constexpr const char* kHelperLostPrefix = "lost: ";
constexpr const char* kHelperReasonPrefix = "reason: ";
constexpr const char* kHelperDropoutPrefix = "dropout: ";

// Exit statuses of the helper.
constexpr int kHelperDidNotStart = 2;
constexpr int kHelperInputBrokeDown = 3;
