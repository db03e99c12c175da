// Options that take two values (--measure BEGIN END, --band LOW HIGH).
// QCommandLineParser gives an option one value, so each such option is
// written as the option twice before the parser reads it; values given this
// way may be negative numbers without being taken for options.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>

class QCommandLineParser;

// The arguments with each of the named options and its next two arguments
// written as --NAME=first --NAME=second. Every argument after "--" is a file.
QStringList SplitPairOptions(const QStringList& arguments, std::initializer_list<const char*> names);

// A finite number, or nothing.
std::optional<double> FiniteNumber(const QString& text);

// Both values of a pair option as numbers, or nothing with the reason, as
// "--band 1 x: LOW and HIGH in Hz must be numbers".
std::optional<std::pair<double, double>> NumberPair(const QCommandLineParser& parser, const char* option,
                                                    const char* names, QString* failure);
