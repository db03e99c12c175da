// Opens the input as a selection table, as File -> Open Selection Table opens
// one over a ten-second take in a running program: either format, read,
// checked against the take and shown. A table that fails gets one stop alert
// naming the file and leaves the table as it was; one that opens is written
// back in both formats, and what is written reads back to the same bytes.
#include "FuzzProgram.h"
#include "LabelText.h"
#include "SelectionTableText.h"
#include "SelectionsMenu.h"
#include "SoundFileWriter.h"
#include "TableReading.h"

#include <QFile>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr double kTakeSeconds = 10.0;

fuzzing::ProgramRun* gRun = nullptr;
SelectionList gTable;  // the table each input is opened over

SelectionsMenu& Menu() { return *gRun->App().GetCapabilities()->GetSelectionsMenu(); }

void OpenTenSecondTake() {
    const QString path = fuzzing::ScratchFolder() + "/take.wav";
    const std::vector<int16_t> silence(std::size_t(kTakeSeconds * 44100), 0);
    QFile file(path);
    fuzzing::Require(file.open(QIODevice::WriteOnly) &&
                         SoundFileWriter().Write(file, SoundFileWriter::kWAV, 44100,
                                                 reinterpret_cast<const char*>(silence.data()),
                                                 int32_t(silence.size()), 1),
                     "the take written");
    file.close();
    gRun->App().OpenSoundFile(path);
}

// Written, read back and written again, a table gives the same bytes.
void RequireRoundTrip(QByteArray (*write)(const SelectionList&), const SelectionList& table, const char* what) {
    const QByteArray bytes = write(table);
    const TableReading back = ReadTableBytes(bytes, kTakeSeconds);
    fuzzing::Require(back.table.has_value(), what);
    fuzzing::Require(write(*back.table) == bytes, what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartApplication(argc, argv);
    gRun = new fuzzing::ProgramRun();
    OpenTenSecondTake();
    gTable = *ReadTableBytes("0.5\t1.0\towl\n\\\t500\t4000\n2.0\t2.5\twren\n", kTakeSeconds).table;
    fuzzing::Require(fuzzing::TakeAlerts().empty(), "the take opened");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using fuzzing::Require;
    const QString path = fuzzing::ScratchFolder() + "/table.txt";
    fuzzing::WriteFileOrDie(path, data, size);
    SelectionModel& model = Menu().GetModel();
    model.Reset();
    model.SetList(gTable);
    const QByteArray before = SelectionTableBytes(model.List());
    const bool opened = Menu().OpenTableFile(path);
    const std::vector<fuzzing::ShownAlert> alerts = fuzzing::TakeAlerts();
    if (!opened) {
        Require(alerts.size() == 1 && alerts[0].type == kAlertStopAlert, "one message for a table that fails");
        Require(alerts[0].error.contains(path), "the message names the file");
        Require(SelectionTableBytes(model.List()) == before, "a table that fails leaves the table as it was");
        return 0;
    }
    Require(alerts.empty(), "no message for a table that opens");
    RequireRoundTrip(SelectionTableBytes, model.List(), "a selection table written reads back the same");
    RequireRoundTrip(LabelBytes, model.List(), "a label text written reads back the same");
    return 0;
}
