// Opens the input as a sound file through the path File -> Open takes, in a
// running program: libsndfile, the channels mixed, the rate converted, the
// take shown. A file that fails gets one stop alert naming it and its reason,
// and leaves the take as it was; one that opens gets no alert but a note when
// it was longer than the buffer.
#include "FuzzProgram.h"
#include "RamSoundBuffer.h"

#include <QCryptographicHash>
#include <cstddef>
#include <cstdint>

namespace {

fuzzing::ProgramRun* gRun = nullptr;

QByteArray TakeFingerprint(const RamSoundBuffer& buffer) {
    const auto* bytes = reinterpret_cast<const char*>(buffer.GetStart());
    return QCryptographicHash::hash(QByteArray::fromRawData(bytes, qsizetype(buffer.GetBufferNumRecordedShorts()) * 2),
                                    QCryptographicHash::Sha1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartApplication(argc, argv);
    gRun = new fuzzing::ProgramRun();
    fuzzing::TakeAlerts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using fuzzing::Require;
    const QString path = fuzzing::ScratchFolder() + "/input";
    fuzzing::WriteFileOrDie(path, data, size);
    RamSoundBuffer& buffer = *gRun->App().GetRamSoundBuffer();
    const QByteArray before = TakeFingerprint(buffer);
    gRun->App().OpenSoundFile(path);
    const std::vector<fuzzing::ShownAlert> alerts = fuzzing::TakeAlerts();
    Require(alerts.size() <= 1, "at most one message for one file");
    Require(buffer.GetBufferNumRecordedShorts() <= buffer.GetBufferSizeShorts(), "the take within the buffer");
    if (!alerts.empty() && alerts[0].type == kAlertStopAlert) {
        Require(alerts[0].error.contains(path), "the message names the file");
        Require(!alerts[0].explanation.startsWith("The reason: ."), "the message gives a reason");
        Require(TakeFingerprint(buffer) == before, "a file that fails leaves the take as it was");
    } else {
        Require(buffer.GetBufferNumRecordedShorts() > 0, "a file that opens gives sound");
    }
    return 0;
}
