// A small dialog that asks for typed values: a prompt, a labelled line edit
// for each value, OK and Cancel, in an application-modal box. The caller
// reads the texts; tests give a scripted answer instead.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

struct TypedField {
    QString label;  // "Floor (dBFS):"
    QString text;   // what the field holds at first
};

// The texts as typed, one for each field in order; empty when the user
// cancelled.
std::optional<std::vector<QString>> AskTypedValues(const QString& title, const QString& prompt,
                                                   const std::vector<TypedField>& fields);
// Replaces the dialog; the function receives the title and the fields. An
// empty function brings the real dialog back.
void SetTypedValuesScript(
    std::function<std::optional<std::vector<QString>>(const QString&, const std::vector<TypedField>&)> script);
