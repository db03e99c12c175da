/*
 * Looks for a command in the raw arguments, before any parser is needed, and words the failures of
 * a command line. The stray-option check works on a parser that has already read the arguments: it
 * finds the first option set, then gathers the commands that take it.
 */
#include "BatchCommand.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

bool Takes(const BatchCommand& command, const char* option) {
    // QByteArray compares the characters; two const char* would compare only their addresses.
    return std::any_of(command.options.begin(), command.options.end(),
                       [option](const char* own) { return QByteArray(own) == option; });
}

const char* FirstSetOption(const QCommandLineParser& parser, std::initializer_list<BatchCommand> commands) {
    for (const BatchCommand& command : commands) {
        for (const char* option : command.options) {
            if (parser.isSet(option)) return option;
        }
    }
    return nullptr;
}

}  // namespace

bool IsBatchCall(int argc, char** argv, const char* command) {
    const QByteArray call = QByteArray("--") + command;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--") return false;
        // The "=" belongs to the test: for "measure", "--measure=x" is a call but "--measurex" is
        // not.
        if (argument == call || argument.startsWith(call + "=")) return true;
    }
    return false;
}

// This does not look whether a command was called, so the caller must have ruled that out first.
QString StrayOptionFailure(const QCommandLineParser& parser, std::initializer_list<BatchCommand> commands) {
    const char* option = FirstSetOption(parser, commands);
    if (!option) return {};
    QStringList takers;
    for (const BatchCommand& command : commands) {
        if (Takes(command, option)) takers << QString("--%1").arg(command.name);
    }
    // There is at least one taker, since the option came from these same commands. Three takers a,
    // b and c read "--a, --b or --c".
    const QString last = takers.takeLast();
    const QString named = takers.isEmpty() ? last : takers.join(", ") + " or " + last;
    return QString("--%1 is used only with %2").arg(option, named);
}

QString OptionFailure(const QString& option, const QString& value, const QString& rule) {
    return QString("--%1 %2: %3").arg(option, value, rule);
}

int BatchFailure(const QString& failure, int status) {
    std::fprintf(stderr, "TarvolinLive: %s\n", qPrintable(failure));
    return status;
}

QStringList CommandLineArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString ParserFailure(const QCommandLineParser& parser) {
    const QString text = parser.errorText();
    return text.endsWith('.') ? text.chopped(1) : text;
}
