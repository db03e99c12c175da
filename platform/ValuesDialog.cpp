/*
 * Builds one line edit for each field, runs the box and hands back the texts in field order.
 * Nothing is parsed or checked here, so the caller must cope with empty or malformed text. An
 * installed script answers before any widget is made.
 */
#include "ValuesDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
std::function<std::optional<std::vector<QString>>(const QString&, const std::vector<TypedField>&)> gScript;
}

std::optional<std::vector<QString>> AskTypedValues(const QString& title, const QString& prompt,
                                                   const std::vector<TypedField>& fields) {
    if (gScript) return gScript(title, fields);
    QDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QFormLayout(&dialog);
    auto* explanation = new QLabel(prompt, &dialog);
    explanation->setWordWrap(true);
    layout->addRow(explanation);
    std::vector<QLineEdit*> edits;
    for (const TypedField& field : fields) {
        edits.push_back(new QLineEdit(field.text, &dialog));
        layout->addRow(field.label, edits.back());
    }
    // Selected text is replaced by typing. The check is needed because front() on an empty vector
    // is undefined.
    if (!edits.empty()) edits.front()->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    // Cancelling gives no vector at all, whereas OK with no fields gives an empty one.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<QString> texts;
    // The dialog owns the edits, so their texts are copied out before it is destroyed on return.
    for (QLineEdit* edit : edits) texts.push_back(edit->text());
    return texts;
}

void SetTypedValuesScript(
    std::function<std::optional<std::vector<QString>>(const QString&, const std::vector<TypedField>&)> script) {
    gScript = std::move(script);
}
