/*
 * Lets an option take two numbers although the parser gives an option one value at a time.
 * SplitPairOptions rewrites the arguments before parsing, and NumberPair collects the two values
 * afterwards.
 */
#include "PairOptions.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cmath>

QStringList SplitPairOptions(const QStringList& arguments, std::initializer_list<const char*> names) {
    QStringList split;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == "--") return split + arguments.mid(i);
        const bool pair =
            std::any_of(names.begin(), names.end(), [&](const char* name) { return argument == QString("--") + name; });
        if (!pair) {
            split << argument;
            continue;
        }
        // For a listed name x, "--x -5 10" becomes "--x=-5" "--x=10"; joined by "=", a negative
        // number is not read as an option.
        for (int n = 0; n < 2 && i + 1 < arguments.size(); ++n) split << argument + "=" + arguments[++i];
    }
    return split;
}

std::optional<double> FiniteNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<std::pair<double, double>> NumberPair(const QCommandLineParser& parser, const char* option,
                                                    const char* names, QString* failure) {
    const QStringList values = parser.values(option);
    // An option given twice brings four values and is refused, as is one with a single number.
    if (values.size() != 2) {
        *failure = QString("--%1 needs two numbers, %2").arg(option, names);
        return std::nullopt;
    }
    const std::optional<double> first = FiniteNumber(values[0]), second = FiniteNumber(values[1]);
    if (!first || !second) {
        *failure = QString("--%1 %2: %3 must be numbers").arg(option, values.join(' '), names);
        return std::nullopt;
    }
    return std::pair(*first, *second);
}
