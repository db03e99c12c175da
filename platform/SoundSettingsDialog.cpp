#include "SoundSettingsDialog.h"

#include <QAudioDevice>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMediaDevices>
#include <QSlider>

namespace {
std::function<void(SoundInputDevice&)> gScript;
}

void SetSoundSettingsDialogScript(std::function<void(SoundInputDevice&)> script) { gScript = std::move(script); }

void RunSoundSettingsDialog(SoundInputDevice& device) {
    if (gScript) {
        gScript(device);
        return;
    }
    QDialog dialog;
    dialog.setWindowTitle("Sound Input Settings");
    auto* layout = new QFormLayout(&dialog);
    auto* inputs = new QComboBox(&dialog);
    inputs->addItem("System default", QByteArray());
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
        inputs->addItem(input.description(), input.id());
        if (input.id() == device.SelectedInput()) inputs->setCurrentIndex(inputs->count() - 1);
    }
    auto* level = new QSlider(Qt::Horizontal, &dialog);
    level->setRange(0, 100);
    level->setValue(int(device.InputLevel() * 100.0 + 0.5));
    layout->addRow("Input:", inputs);
    layout->addRow("Input level:", level);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    device.SelectInput(inputs->currentData().toByteArray());
    device.SetInputLevel(level->value() / 100.0);
}
