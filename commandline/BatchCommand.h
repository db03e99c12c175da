// The commands of the command line that run with no display (the batch export,
// the measurement): whether a command line calls one, and what is wrong when
// an option of theirs is given without any of them.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <span>

class QCommandLineParser;

// A command and the options it takes, each named without its dashes. An
// option may belong to more than one command.
struct BatchCommand {
    static constexpr int sUsageStatus = 2;

    const char* name;
    std::span<const char* const> options;
};

// Whether the command line (the program's name first) calls command, as
// --NAME VALUE or --NAME=VALUE. Every argument after "--" is a file.
bool IsBatchCall(int argc, char** argv, const char* command);

// For the first option of the commands that the parser has but none of the
// commands was called: that option and every command that takes it, as
// "--transform is used only with --export-pages, --measure or --detect". Otherwise
// an empty text.
QString StrayOptionFailure(const QCommandLineParser& parser, std::initializer_list<BatchCommand> commands);

// The command line's arguments, the program's name first.
QStringList CommandLineArguments(int argc, char** argv);

// Why the parser refused the command line, without its closing full stop.
QString ParserFailure(const QCommandLineParser& parser);

// What is wrong with an option's value, as "--overlap 3: the overlap must be
// 2, 4, 8 or 16".
QString OptionFailure(const QString& option, const QString& value, const QString& rule);

// Prints the failure as the program's one line on the error output and
// returns status.
int BatchFailure(const QString& failure, int status);
