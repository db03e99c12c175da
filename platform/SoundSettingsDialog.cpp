/*
 * Fills a modal form from the two devices' current choices and writes it back to them only after
 * OK, so cancelling leaves both untouched. A script, once set, replaces the whole form and works
 * on the devices directly.
 */
#include "SoundSettingsDialog.h"
#include "PulseDevices.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSlider>

namespace {

std::function<void(SoundInputDevice&, SoundOutputDevice&)> gScript;

// A list of the devices with the system's default first; the current choice
// is selected.
QComboBox* DeviceChoice(QWidget* parent, SoundDirection direction, const QByteArray& selected) {
    auto* choice = new QComboBox(parent);
    // The empty id stands for the default. As the first item added it becomes current by itself,
    // so a selected id that is no longer listed shows as the default, and OK then stores that.
    choice->addItem("System default", QByteArray());
    for (const SoundDeviceName& device : ListSoundDevices(direction)) {
        choice->addItem(device.description, device.id);
        if (device.id == selected) choice->setCurrentIndex(choice->count() - 1);
    }
    return choice;
}

}  // namespace

void SetSoundSettingsDialogScript(std::function<void(SoundInputDevice&, SoundOutputDevice&)> script) {
    gScript = std::move(script);
}

void RunSoundSettingsDialog(SoundInputDevice& input, SoundOutputDevice& output) {
    if (gScript) {
        gScript(input, output);
        return;
    }
    QDialog dialog;
    dialog.setWindowTitle("Sound Settings");
    auto* layout = new QFormLayout(&dialog);
    QComboBox* inputs = DeviceChoice(&dialog, SoundDirection::kInput, input.SelectedInput());
    auto* level = new QSlider(Qt::Horizontal, &dialog);
    level->setRange(0, 100);
    // Adding 0.5 rounds to the nearest step, since the cast truncates: 0.29 * 100.0 comes out just
    // under 29 and would otherwise show as 28.
    level->setValue(int(input.InputLevel() * 100.0 + 0.5));
    QComboBox* outputs = DeviceChoice(&dialog, SoundDirection::kOutput, output.SelectedOutput());
    layout->addRow("Input:", inputs);
    layout->addRow("Input level:", level);
    layout->addRow("Output:", outputs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    input.SelectInput(inputs->currentData().toByteArray());
    input.SetInputLevel(level->value() / 100.0);
    output.SelectOutput(outputs->currentData().toByteArray());
}
